#pragma once
// Program start-up: settings file, interface translator, splash screen, main window, event loop.

#include "platform/result.h"

#include <QString>
#include <memory>
#include <optional>

class QApplication;
class QLockFile;

namespace tess {

class MainWindow;

// The whole run; returns the process exit status when the event loop ends.
int runMain(int argc, char** argv);

// The first-launch step: when "settings/settings.json" does not exist, writes the first-launch
// record and returns "English"; otherwise returns the record's interface language. The folders
// "settings" and "databases" are created when missing. A folder or record that cannot be made
// gives the message for the user, naming the folder and the system's reason.
Result<QString> prepareSettings(bool* firstLaunch = nullptr);

// Refuses a second run in the same working directory: a run deletes the working database of the
// folder at start-up and exit. Returns the held lock, or the message for the user: "already
// running" only when another live run holds the lock; any other failure (a read-only or full
// folder) names the folder and the system's reason.
Result<std::unique_ptr<QLockFile>> acquireInstanceLock();

// What start-up makes in the working directory before any window exists.
struct WorkingFolder {
    std::unique_ptr<QLockFile> lock;  // held for the whole run
    QString language;                 // the interface language
    bool firstLaunch = false;
};

// Takes the lock, prepares the settings and proves that the working database can be created.
// When any of it fails, says why in a box and returns nothing: the run must end, and nothing is
// left locked.
std::optional<WorkingFolder> openWorkingFolder();

// Builds the main window. Should that fail all the same (the disk filled up after the working
// folder was checked, say), it says why in a box and returns nothing: the run must end.
std::unique_ptr<MainWindow> openMainWindow(QApplication* app, const QString& language);

// Resource name of an interface translation for a language (none ships).
QString translationResource(const QString& language, bool firstLaunch);

}  // namespace tess
