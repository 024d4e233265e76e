#include "importers/opener_steps.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "app/workspace.h"

namespace tess {

std::optional<importers::StoreMode> confirmReplacement(Workspace& workspace, const Result<bool>& holdsContent) {
    if (!holdsContent) {
        reportDatabaseFailure(workspace, holdsContent.errorMessage(), false);
        return std::nullopt;
    }
    if (!*holdsContent) return importers::StoreMode::Append;
    const auto answer = prompts::show({workspace.window, QMessageBox::Warning, QStringLiteral("Clear Table?"),
                                       QStringLiteral("The table will be cleared. Are you sure you want to proceed?"),
                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton});
    if (answer != QMessageBox::Yes) return std::nullopt;
    return importers::StoreMode::Replace;
}

void reportReadFailure(Workspace& workspace, importers::Reader reader, const Error& error) {
    const QString text = importers::failureText(reader, error);
    if (!importers::failureLoggedByReader(reader, error)) logger().error(text);
    prompts::critical(workspace.window, text);
}

void reportDatabaseFailure(Workspace& workspace, const QString& message, bool alreadyLogged) {
    const QString text = QStringLiteral("An error occurred: ") + message;
    if (!alreadyLogged) logger().error(text);
    prompts::critical(workspace.window, text);
}

}  // namespace tess
