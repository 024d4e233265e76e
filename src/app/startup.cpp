#include "app/startup.h"

#include "app/application.h"
#include "app/core/database_manager.h"
#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "app/core/settings_record.h"
#include "app/core/working_store.h"
#include "app/prompts.h"
#include "app/resources.h"
#include "app/splash_screen.h"
#include "mainwindow/main_window.h"
#include "platform/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTranslator>

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>
#endif

namespace tess {

namespace {

QString alreadyRunning() {
    return APP_NAME + QStringLiteral(" is already running in this folder. Close the other window first, or start the "
                                     "program in another folder.");
}

// The folder in full: the user may not know which folder the program was started in.
QString shownFolder(const QString& relative) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(relative)));
}

Error cannotStart(const QString& what, const QString& folder, const QString& reason) {
    return Error{APP_NAME + QStringLiteral(" cannot start: cannot create ") + what + QStringLiteral(" in \"") +
                 shownFolder(folder) + QStringLiteral("\".\n\nReason: ") + reason +
                 QStringLiteral("\n\nStart the program in a folder where you may write files and that has free space.")};
}

// QDir::mkpath only says whether it worked; this keeps the system's reason.
Status makeFolder(const QString& dir) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir.toStdU16String()), ec);
    if (ec) return Error{QString::fromLocal8Bit(ec.message())};
    return {};
}

// QLockFile keeps no reason for a failure; writing a small file next to the lock finds it.
QString lockFailureReason(const QLockFile& lock) {
    if (Status s = tryWriteFile(DATABASES_DIR + QStringLiteral("/.write-check"), 256); !s) return s.errorMessage();
    return lock.error() == QLockFile::PermissionError ? qt_error_string(EACCES)
                                                      : QStringLiteral("The lock file could not be written.");
}

// A live run writes its details into the lock file as soon as it has created it.
constexpr qint64 kLockWritingMs = 5000;

enum class Holder { Alive, Gone, Unknown };

// Qt takes over a lock whose holder has died by writing a file next to it; in a read-only or full
// folder that fails as well, and the lock then looks held by a run that no longer exists. A lock
// file without details (a crash or a full disk between creating and writing it) Qt never takes
// over at all.
Holder lockHolder(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return Holder::Unknown;
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) return Holder::Alive;
#ifdef Q_OS_UNIX
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return Holder::Gone;
#endif
    return Holder::Alive;
}

// A lock file without details that is older than a run needs to write them was left by a run
// that never finished starting; a younger one may belong to a run starting right now.
bool abandoned(const QString& lockPath) {
    const QDateTime written = QFileInfo(lockPath).lastModified();
    return written.isValid() && written.msecsTo(QDateTime::currentDateTime()) >= kLockWritingMs;
}

}  // namespace

Result<QString> prepareSettings(bool* firstLaunch) {
    // A fresh working directory must not stop the program.
    for (const QString& dir : {settings::SETTINGS_DIR, DATABASES_DIR})
        if (Status s = makeFolder(dir); !s)
            return cannotStart(QStringLiteral("the folder \"") + dir + QStringLiteral("\""), QStringLiteral("."),
                               s.errorMessage());
    const bool first = !QFileInfo::exists(settings::SETTINGS_FILE);
    if (firstLaunch) *firstLaunch = first;
    if (first) {
        if (auto s = settings::writeSettingsFile(settings::firstLaunchRecord()); !s)
            return cannotStart(QStringLiteral("the settings file"), settings::SETTINGS_DIR, s.errorMessage());
        return QStringLiteral("English");
    }
    return settings::uiLanguage(settings::load_settings());
}

Result<std::unique_ptr<QLockFile>> acquireInstanceLock() {
    if (Status s = makeFolder(DATABASES_DIR); !s)
        return cannotStart(QStringLiteral("the folder \"") + DATABASES_DIR + QStringLiteral("\""), QStringLiteral("."),
                           s.errorMessage());
    const QString lockPath = DATABASES_DIR + QStringLiteral("/tessaroven.lock");
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A lock left by a crashed run is recognised by its dead process and taken over; a live run's
    // lock never goes stale by age, however long that run lasts.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        const Holder holder = lockHolder(*lock);
        if (holder == Holder::Alive) return Error{alreadyRunning()};
        if (holder == Holder::Unknown) {
            if (!abandoned(lockPath)) return Error{alreadyRunning()};
            if (QFile::remove(lockPath)) {
                if (lock->tryLock(0)) return lock;
                // Another run took it in between.
                if (lock->error() == QLockFile::LockFailedError) return Error{alreadyRunning()};
            }
        }
    }
    return cannotStart(QStringLiteral("the lock file"), DATABASES_DIR, lockFailureReason(*lock));
}

std::optional<WorkingFolder> openWorkingFolder() {
    const auto refuse = [](const QString& message) {
        logger().error(message);
        prompts::critical(nullptr, message);
        return std::nullopt;
    };
    auto lock = acquireInstanceLock();
    if (!lock) return refuse(lock.errorMessage());
    WorkingFolder folder;
    folder.lock = std::move(lock).value();
    auto language = prepareSettings(&folder.firstLaunch);
    if (!language) return refuse(language.errorMessage());
    folder.language = *language;
    // The main window cannot be built without the working database; finding that out here keeps
    // a half-built window off the screen and lets the user learn why. A database left by an
    // earlier run is the main window's to delete, which frees the room a new one needs.
    if (!QFileInfo(WORKING_DB).isFile()) {
        const Status created = DatabaseManager::create(WORKING_DB, store::createWorkingTable);
        // The main window creates it anew: the folder is left as it was found.
        if (QFileInfo(WORKING_DB).isFile()) QFile::remove(WORKING_DB);
        if (!created)
            return refuse(cannotStart(QStringLiteral("the working database"), DATABASES_DIR, created.errorMessage()).message);
    }
    return folder;
}

std::unique_ptr<MainWindow> openMainWindow(QApplication* app, const QString& language) {
    const auto refuse = [](const QString& reason) {
        const QString message =
            APP_NAME + QStringLiteral(" cannot start: the main window could not be opened.\n\nReason: ") + reason;
        logger().error(message);
        prompts::critical(nullptr, message);
        return std::unique_ptr<MainWindow>();
    };
    try {
        return std::make_unique<MainWindow>(app, language);
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    } catch (...) {
        return refuse(QStringLiteral("unknown error"));
    }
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

        // Two runs in one working directory would delete each other's working database; a folder
        // where the run's files cannot be made ends the run before any window exists.
        std::optional<WorkingFolder> folder = openWorkingFolder();
        if (!folder) return 1;
        const QString language = folder->language;
        (void)appTranslator->load(translationResource(language, folder->firstLaunch));
        QCoreApplication::installTranslator(appTranslator);
        QCoreApplication::processEvents();

        SplashScreen splash;
        splash.show();
        QCoreApplication::processEvents();
        const std::unique_ptr<MainWindow> window = openMainWindow(&app, language);
        splash.close();
        if (!window) return 1;
        window->end_process = [&folder](int code) {
            folder->lock->unlock();
            std::_Exit(code);
        };
        return window->system_tray();
    } catch (...) {
        reportUncaughtException(std::current_exception());
        return 1;
    }
}

}  // namespace tess
