// The main window as the settings page sees it: theme, size, licence notice and restart.

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "mainwindow/main_window.h"
#include "projects/project_management.h"
#include "settings_page/core/page_settings.h"

#include <QProcess>
#include <QScreen>
#include <QTimer>

namespace tess {

void MainWindow::applyTheme(const QString& theme) {
    current_theme = theme;
    applyStylesheet(current_theme);
}

// Every size the window takes passes here: one stored for a larger screen, or kept from before
// the screen changed, would put the window's own title-bar buttons out of reach.
void MainWindow::fixWindowSize(int width, int height) {
    const WindowSize fitted = page_settings::fitToScreen({width, height}, availableScreenSize());
    if (fitted != WindowSize{width, height})
        logger().warning(page_settings::sizeFittedText({width, height}, fitted));
    setFixedSize(fitted.width, fitted.height);
}

QSize MainWindow::availableScreenSize() const {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? shown->availableGeometry().size() : QSize();
}

// A restart is an exit followed by a new start: the close handler asks its question and closes
// and removes the working databases before the new process is started, so the new run never
// meets this run's files. Declining the exit cancels the restart.
bool MainWindow::restartApplication() {
    restart_requested = true;
    const bool closed = close();
    restart_requested = false;
    return closed;
}

bool MainWindow::startAgain() noexcept {
    const StartCommand& c = restart_command;
    bool started = false;
    runGuarded([&] {
        started = start_new_instance ? start_new_instance()
                                     : QProcess::startDetached(c.program, c.arguments, c.workingDirectory);
    });
    if (started) return true;
    // checkRestart found the program startable just before; should it fail all the same, the user
    // learns it in a box that stays until closed. The working databases are gone, so this run
    // cannot go on; the project's edits a Discard left pending must not be written meanwhile.
    if (pm && pm->autosave_active()) pm->autosave_timer->stop();
    const QString why = QStringLiteral("the program could not be started again. The settings are saved; close this "
                                       "message, then start the program again.");
    runGuarded([&] {
        logger().error(QStringLiteral("Error saving settings: ") + why);
        prompts::critical(this, QStringLiteral("An error occurred while saving the settings: ") + why);
    });
    return false;
}

}  // namespace tess
