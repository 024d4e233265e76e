#include "app/startup.h"

#include "app/application.h"
#include "app/core/working_store.h"
#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "app/resources.h"
#include "app/splash_screen.h"
#include "mainwindow/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTranslator>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>
#endif

namespace tess {

QString prepareSettings(bool* firstLaunch) {
    // A fresh working directory must not stop the program.
    QDir().mkpath(settings::SETTINGS_DIR);
    QDir().mkpath(DATABASES_DIR);
    const bool first = !QFileInfo::exists(settings::SETTINGS_FILE);
    if (firstLaunch) *firstLaunch = first;
    if (first) {
        if (auto s = settings::writeSettingsFile(settings::firstLaunchRecord()); !s)
            logger().error(QStringLiteral("Could not write ") + settings::SETTINGS_FILE + QStringLiteral(": ") +
                           s.errorMessage());
        return QStringLiteral("English");
    }
    return settings::uiLanguage(settings::load_settings());
}

std::unique_ptr<QLockFile> acquireInstanceLock() {
    QDir().mkpath(DATABASES_DIR);
    auto lock = std::make_unique<QLockFile>(DATABASES_DIR + QStringLiteral("/tessaroven.lock"));
    // A lock left by a crashed run is recognised by its dead process and taken over; a live run's
    // lock never goes stale by age, however long that run lasts.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return nullptr;
    return lock;
}

QString translationResource(const QString& language, bool firstLaunch) {
    return firstLaunch ? QStringLiteral(":locales/en_US.qm") : QStringLiteral(":locales/") + language + QStringLiteral(".qm");
}

int runMain(int argc, char** argv) {
#ifdef Q_OS_WIN
    SetCurrentProcessExplicitAppUserModelID(APP_USER_MODEL_ID);
#endif
    registerResources();
    installLogging();

    try {
        Application app(argc, argv);
        auto* appTranslator = new QTranslator(&app);

        // Two runs in one working directory would delete each other's working database.
        const std::unique_ptr<QLockFile> instanceLock = acquireInstanceLock();
        if (!instanceLock) {
            prompts::critical(nullptr, APP_NAME + QStringLiteral(" is already running in this folder. Close the other "
                                                                 "window first, or start the program in another folder."));
            return 1;
        }

        bool firstLaunch = false;
        const QString language = prepareSettings(&firstLaunch);
        (void)appTranslator->load(translationResource(language, firstLaunch));
        QCoreApplication::installTranslator(appTranslator);
        QCoreApplication::processEvents();

        SplashScreen splash;
        splash.show();
        QCoreApplication::processEvents();
        MainWindow window(&app, language);
        splash.close();
        window.end_process = [&instanceLock](int code) {
            instanceLock->unlock();
            std::_Exit(code);
        };
        return window.system_tray();
    } catch (...) {
        reportUncaughtException(std::current_exception());
        return 1;
    }
}

}  // namespace tess
