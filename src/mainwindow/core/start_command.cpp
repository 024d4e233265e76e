/*
 * Names the running executable and the current folder as the restart command, and tests such a
 * command without running it.
 */
#include "mainwindow/core/start_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tess {

StartCommand ownStartCommand() { return {QCoreApplication::applicationFilePath(), {}, QDir::currentPath()}; }

Status checkStartable(const StartCommand& command) {
    const QFileInfo program(command.program);
    if (command.program.isEmpty() || !program.isFile() || !program.isExecutable())
        return makeError(QStringLiteral("The program cannot be started again: '%1' is not an executable file.")
                             .arg(command.program));
    // Reached only with a good program, so when both are bad the error names the program alone.
    if (!QFileInfo(command.workingDirectory).isDir())
        return makeError(QStringLiteral("The program cannot be started again: the folder '%1' does not exist.")
                             .arg(command.workingDirectory));
    return {};
}

}  // namespace tess
