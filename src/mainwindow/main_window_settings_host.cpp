// The main window as the settings page sees it: theme, size, licence notice and restart.

#include "app/core/logger.h"
#include "mainwindow/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace tess {

void MainWindow::applyTheme(const QString& theme) {
    current_theme = theme;
    applyStylesheet(current_theme);
}

void MainWindow::fixWindowSize(int width, int height) { setFixedSize(width, height); }

// A restart is an exit followed by a new start: the close handler asks its question and closes
// and removes the working databases before the new process is started, so the new run never
// meets this run's files. Declining the exit cancels the restart.
bool MainWindow::restartApplication() {
    restart_requested = true;
    const bool closed = close();
    restart_requested = false;
    return closed;
}

void MainWindow::startAgain() {
    const bool started = start_new_instance
                             ? start_new_instance()
                             : QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath());
    if (!started) logger().error(QStringLiteral("Error saving settings: the program could not be started again."));
}

}  // namespace tess
