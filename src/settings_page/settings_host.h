#pragma once
// What the settings page needs of the window around it, and no more: the page applies a theme,
// a language and a window size, brings up the licence notice and asks for a restart through
// this interface, so it never depends on the main window itself. The main window implements it;
// tests pass a small recording host.

#include "platform/result.h"

#include <QSize>
#include <QString>

class QWidget;

namespace tess {

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // The widget the page and its boxes belong to (the main window).
    virtual QWidget* hostWidget() = 0;

    virtual QString currentTheme() const = 0;
    // Sets the current theme and styles the whole window with it ("dark" or "light").
    virtual void applyTheme(const QString& theme) = 0;
    // Toggles the theme and tells the user; the settings file is not written.
    virtual void switchTheme() = 0;
    virtual void changeUiLanguage(const QString& translationFile) = 0;

    // Fixes the window to this size at once, and keeps it for restoring from the tray.
    virtual void fixWindowSize(int width, int height) = 0;
    // The screen area a window may take (the screen without its panels); empty when unknown.
    virtual QSize availableScreenSize() const = 0;

    virtual bool licenseInfoShown() const = 0;
    virtual void checkAndShowLicense() = 0;

    // Ok when the program can be started again; otherwise why not. Asked before a restart, so a
    // restart that could not start the program never ends this run.
    virtual Status checkRestart() const = 0;
    // Ends this run the orderly way (its own questions, closing and removing the working
    // databases) and then starts the program again. Returns false when the run goes on (the
    // user declined); when it returns true in the real program, the process is already ending.
    virtual bool restartApplication() = 0;
    // Holds the loaded project's autosave still while the page asks about a restart, and lets it
    // go again; every hold is released once. A host without projects has nothing to hold.
    virtual void holdAutosave() {}
    virtual void releaseAutosave() {}
};

}  // namespace tess
