#pragma once
// Program start-up: settings file, interface translator, splash screen, main window, event loop.

#include <QString>
#include <memory>

class QLockFile;

namespace tess {

// The whole run; returns the process exit status when the event loop ends.
int runMain(int argc, char** argv);

// The first-launch step: when "settings/settings.json" does not exist, writes the first-launch
// record and returns "English"; otherwise returns the record's interface language. The folders
// "settings" and "databases" are created when missing.
QString prepareSettings(bool* firstLaunch = nullptr);

// Refuses a second run in the same working directory: a run deletes the working database of the
// folder at start-up and exit. Returns the held lock, or nullptr when another run holds it.
std::unique_ptr<QLockFile> acquireInstanceLock();

// Resource name of an interface translation for a language (none ships).
QString translationResource(const QString& language, bool firstLaunch);

}  // namespace tess
