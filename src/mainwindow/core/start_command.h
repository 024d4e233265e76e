#pragma once
// How the program starts itself again after a restart, and whether it can: a restart first ends
// this run (the working databases are removed), so the new start is checked before any of that.

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tess {

struct StartCommand {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// This program's own executable, no arguments, in the current working directory.
StartCommand ownStartCommand();

// Ok when the program is an existing executable file and the working directory exists;
// otherwise an error that says which of them fails.
Status checkStartable(const StartCommand& command);

}  // namespace tess
