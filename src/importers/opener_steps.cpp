/*
 * Holds the steps around opening a file: one open at a time per workspace, consent to replace what
 * is there, and the wording of failures. Consent comes in two stages that share a Replacement.
 * confirmReplacement runs before a file is chosen and settles the store mode; confirmAfterRead
 * runs once the file has been read and asks about a loaded project.
 */
#include "importers/opener_steps.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "table/table_mirror.h"

#include <QSet>
#include <exception>

namespace tess {

namespace {

// The workspaces in which an open is under way; touched on the GUI thread only.
QSet<const Workspace*>& openingWorkspaces() {
    static QSet<const Workspace*> workspaces;
    return workspaces;
}

}  // namespace

OpeningScope::OpeningScope(Workspace& workspace) {
    // A refused scope returns with m_workspace unset, so its destructor leaves the entry of the
    // open already under way in place.
    if (openingWorkspaces().contains(&workspace)) {
        prompts::warning(workspace.window, QStringLiteral("A file is being opened. Please wait until it has finished."));
        return;
    }
    openingWorkspaces().insert(&workspace);
    m_workspace = &workspace;
}

OpeningScope::~OpeningScope() {
    if (m_workspace) openingWorkspaces().remove(m_workspace);
}

std::optional<Replacement> confirmReplacement(Workspace& workspace,
                                              const std::function<Result<bool>()>& holdsContent) {
    // A project with segments skips the store query and the question here; its count, say 12,
    // travels on so that confirmAfterRead asks then.
    if (const int segments = workspace.projectSegments(); segments > 0)
        return Replacement{importers::StoreMode::Replace, segments};
    const Result<bool> holds = holdsContent();
    // A failed query ends the open, since whether there is content to lose is unknown.
    if (!holds) {
        reportDatabaseFailure(workspace, holds.errorMessage(), false);
        return std::nullopt;
    }
    if (!*holds) return Replacement{importers::StoreMode::Append, 0};
    const auto answer = prompts::show({workspace.window, QMessageBox::Warning, QStringLiteral("Clear Table?"),
                                       QStringLiteral("The table will be cleared. Are you sure you want to proceed?"),
                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton});
    if (answer != QMessageBox::Yes) return std::nullopt;
    return Replacement{importers::StoreMode::Replace, 0};
}

bool confirmAfterRead(Workspace& workspace, const Replacement& replacement) {
    // A count of 0 passes without a question: the table was empty or its clearing was already
    // agreed to.
    return replacement.projectSegments <= 0 || workspace.confirm_project_replacement(replacement.projectSegments);
}

void reportReadFailure(Workspace& workspace, importers::Reader reader, const Error& error) {
    const QString text = importers::failureText(reader, error);
    // Logged here only if the reader has not done so, which keeps one record per failure.
    if (!importers::failureLoggedByReader(reader, error)) logger().error(text);
    prompts::critical(workspace.window, text);
}

void reportDatabaseFailure(Workspace& workspace, const QString& message, bool alreadyLogged) {
    const QString text = QStringLiteral("An error occurred: ") + message;
    if (!alreadyLogged) logger().error(text);
    prompts::critical(workspace.window, text);
}

void reportLoadFailure(Workspace& workspace, const QString& path, const QString& error) {
    const QString text = QStringLiteral("An error occurred while loading '") + path + QStringLiteral("': ") + error;
    logger().error(text);
    prompts::critical(workspace.window, text);
}

}  // namespace tess
