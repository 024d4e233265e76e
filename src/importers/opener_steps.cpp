#include "importers/opener_steps.h"

#include "app/core/logger.h"
#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

std::optional<importers::StoreMode> confirmReplacement(MainWindow* window, const Result<bool>& holdsContent) {
    if (!holdsContent) {
        reportDatabaseFailure(window, holdsContent.errorMessage(), false);
        return std::nullopt;
    }
    if (!*holdsContent) return importers::StoreMode::Append;
    const auto answer = prompts::show({window, QMessageBox::Warning, QStringLiteral("Clear Table?"),
                                       QStringLiteral("The table will be cleared. Are you sure you want to proceed?"),
                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::NoButton});
    if (answer != QMessageBox::Yes) return std::nullopt;
    return importers::StoreMode::Replace;
}

void reportReadFailure(MainWindow* window, importers::Reader reader, const Error& error) {
    const QString text = importers::failureText(reader, error);
    if (!importers::failureLoggedByReader(reader, error)) logger().error(text);
    prompts::critical(window, text);
}

void reportDatabaseFailure(MainWindow* window, const QString& message, bool alreadyLogged) {
    const QString text = QStringLiteral("An error occurred: ") + message;
    if (!alreadyLogged) logger().error(text);
    prompts::critical(window, text);
}

}  // namespace tess
