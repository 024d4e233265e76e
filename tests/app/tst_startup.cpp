/*
 * Runs the start-up steps in temporary working folders and checks their results, the boxes shown
 * and what stays on disk. The settings record and the instance lock are tried alone first;
 * openWorkingFolder then goes through usable and unusable folders while FakePrompts records what a
 * user would see. Relative paths such as "databases" mean the folder of the current TempWorkdir,
 * so a test creates that object before it touches a file. The helpers at the top prepare the
 * faults: locks of ended runs and a temporary loss of root's rights. The last tests cover the main
 * window and the splash screen.
 */
#include "app/splash_screen.h"
#include "app/startup.h"
#include "app/resources.h"
#include "app/core/settings_record.h"
#include "app/core/working_store.h"
#include "mainwindow/main_window.h"
#include "support/core/prerequisites.h"
#include "support/core/file_size_limit.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"
#include "support/main_window_fixture.h"

#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QtTest>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>

using namespace tess;

namespace {

// Compared as a whole with both the error of acquireInstanceLock and the box of openWorkingFolder,
// so the two have to carry the same wording.
const QString kAlreadyRunning = QStringLiteral(
    "Tessaroven is already running in this folder. Close the other window first, or start the program in another "
    "folder.");

// What is wrong with the working folder in each case.
enum class Fault { ReadOnlyFolder, ReadOnlyDatabases, ReadOnlySettings, LockHeld, LockBeingWritten, Full,
                   StaleLockInFullFolder, UnfinishedLockInReadOnlyFolder, NearlyFull, DatabaseIsFolder };

// What an earlier run left in a usable folder.
enum class Leftover { None, CrashedRun, UnfinishedLock };

// Root writes into any folder: a read-only folder is tried with an ordinary user's rights, on
// folders that user owns, as a user's own working folder would be.
class OrdinaryUser {
public:
    // Without folders, or when the process is not root, there is nothing to drop and ok() is true
    // at once. Otherwise a failed change of owner or user leaves ok() false and the process still
    // root.
    explicit OrdinaryUser(const QStringList& folders) {
        if (folders.isEmpty() || geteuid() != 0) {
            m_ok = true;
            return;
        }
        // The account may be missing from the user database. A fixed number serves then, as chown
        // and seteuid need no entry there.
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        // Giving a folder to another user takes root's rights, so this has to come before seteuid.
        // The group stays as it is.
        for (const QString& folder : folders)
            if (chown(QFile::encodeName(folder).constData(), uid, gid_t(-1)) != 0) return;
        // seteuid keeps the saved user id, which is what lets the destructor become root again.
        // m_dropped is set on success only, so the destructor does nothing in the other cases.
        m_dropped = m_ok = seteuid(uid) == 0;
    }
    ~OrdinaryUser() {
        if (m_dropped) (void)seteuid(0);
    }
    // A copy would give root back on its own end, while the first object's scope still counts on
    // ordinary rights.
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_dropped = false;
};

// A lock file whose process has ended, as a crashed run leaves it.
void writeStaleLock(const QString& path) {
    // A failed QVERIFY in a helper leaves just the helper: the test is marked as failed, but its
    // caller goes on.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    QVERIFY(ended.waitForStarted());
    // Asked before the wait, because processId() is 0 once the process has finished. The wait also
    // reaps the child, so its number no longer names a process.
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The layout QLockFile reads: process number, program name, host name, a line each. The host
    // has to be this machine, or the number would not be looked up among the local processes.
    lock.write(QByteArray::number(pid) + "\ntrue\n" + QSysInfo::machineHostName().toUtf8() + "\n");
}

// A lock file without details, as a run leaves it that ended between creating and writing it.
void writeEmptyLock(const QString& path, int ageSeconds) {
    // The age decides how such a file is taken: at 0 seconds another run may still be writing it,
    // so the folder counts as in use; at 60 seconds it is a leftover that may be removed.
    QFile lock(path);
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The time is set through the open file; setFileTime fails on a closed one.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchWritesTheRecord() {
        test::TempWorkdir wd(false);  // not even the folders exist
        bool first = false;
        const auto language = prepareSettings(&first);
        QVERIFY2(language.ok(), qPrintable(language.errorMessage()));
        QCOMPARE(*language, QStringLiteral("English"));
        QVERIFY(first);
        const QByteArray bytes = wd.readFile(settings::SETTINGS_FILE);
        QCOMPARE(bytes, QByteArray("{\r\n    \"ui_language\": \"English\"\r\n}"));
        // Counted: brace 1, CR LF 2, four blanks, quoted key 13, colon and blank 2, quoted value
        // 9, CR LF 2, brace 1, which makes 34. A change of line ends or indentation shows up here.
        QCOMPARE(bytes.size(), 34);
        QVERIFY(QDir(QStringLiteral("databases")).exists());
        // On a first launch English maps to the en_US file; existingFileIsOnlyRead passes false
        // and gets a file named after the language itself.
        QCOMPARE(translationResource(QStringLiteral("English"), true), QStringLiteral(":locales/en_US.qm"));
    }

    void existingFileIsOnlyRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty object") << QByteArray("{}") << "English";
        // Text that is not JSON, or JSON that is not an object, is no error: the language falls
        // back to English and the file stays as it was.
        QTest::newRow("invalid") << QByteArray("{{") << "English";
        QTest::newRow("array") << QByteArray("[\"ui_language\"]") << "English";
        QTest::newRow("language") << QByteArray("{\"ui_language\": \"English\", \"theme\": \"light\"}") << "English";
        QTest::newRow("other language") << QByteArray("{\"ui_language\": \"Galego\"}") << "Galego";
    }

    void existingFileIsOnlyRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        test::TempWorkdir wd;
        wd.writeFile(settings::SETTINGS_FILE, content);
        // Starts as the opposite of the expected value, so the check below fails if
        // prepareSettings leaves the flag alone.
        bool first = true;
        const auto read = prepareSettings(&first);
        QVERIFY2(read.ok(), qPrintable(read.errorMessage()));
        QCOMPARE(*read, language);
        QVERIFY(!first);
        QCOMPARE(wd.readFile(settings::SETTINGS_FILE), content);
        QCOMPARE(translationResource(language, false), QStringLiteral(":locales/") + language + QStringLiteral(".qm"));
    }

    void secondRunInTheSameFolderIsRefused() {
        test::TempWorkdir wd;
        wd.writeFile(QStringLiteral("databases/tm.db"), "keep");
        auto first = acquireInstanceLock();
        QVERIFY(first);
        // Both attempts come from one process, so the refusal has to hold for a second lock object
        // as well, not just for a second process.
        const auto second = acquireInstanceLock();
        QVERIFY(!second);
        QCOMPARE(second.errorMessage(), kAlreadyRunning);
        QCOMPARE(wd.readFile(QStringLiteral("databases/tm.db")), QByteArray("keep"));
        first->reset();  // the first run ends
        QVERIFY(acquireInstanceLock());
    }

    // The working database is only tried: the main window deletes what an earlier run left and
    // creates its own.
    void usableFolderIsOpened_data() {
        QTest::addColumn<Leftover>("leftover");
        QTest::newRow("fresh folder") << Leftover::None;
        QTest::newRow("leftovers of a crashed run") << Leftover::CrashedRun;
        QTest::newRow("lock left without details") << Leftover::UnfinishedLock;
    }

    void usableFolderIsOpened() {
        QFETCH(Leftover, leftover);
        const bool leftovers = leftover == Leftover::CrashedRun;
        // The fresh folder starts without its subfolders; the other two cases need "databases" to
        // exist, as they put files into it.
        test::TempWorkdir wd(leftover != Leftover::None);
        if (leftovers) {
            wd.writeFile(WORKING_DB, "left");
            writeStaleLock(QStringLiteral("databases/tessaroven.lock"));
        }
        if (leftover == Leftover::UnfinishedLock) writeEmptyLock(QStringLiteral("databases/tessaroven.lock"), 60);
        test::FakePrompts prompts;
        auto folder = openWorkingFolder();
        QVERIFY(folder);
        QVERIFY(folder->lock && folder->lock->isLocked());
        // No case writes a settings file, so even a folder with leftovers counts as a first
        // launch.
        QVERIFY(folder->firstLaunch);
        QCOMPARE(folder->language, QStringLiteral("English"));
        QVERIFY(prompts.calls.isEmpty());
        QCOMPARE(QFileInfo::exists(WORKING_DB), leftovers);
        if (leftovers) QCOMPARE(wd.readFile(WORKING_DB), QByteArray("left"));
        // The run's own lock is one file, and the database left by the crashed run makes it two. A
        // file created while trying the database and not removed would raise the count.
        QCOMPARE(QDir(QStringLiteral("databases")).entryList(QDir::Files | QDir::Hidden).size(), leftovers ? 2 : 1);
        // The lock lives in the returned WorkingFolder, so the folder is still taken at this
        // point.
        QCOMPARE(acquireInstanceLock().errorMessage(), kAlreadyRunning);
    }

    // A folder the run cannot use is named with the system's reason; only a lock held by a live
    // run is "already running". Either way the run ends before any window, holding no lock.
    void unusableFolderIsExplained_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("folder");  // the folder the box names; empty: already running
        QTest::addColumn<QString>("reason");
        // The expected reasons come from qt_error_string, so they follow the wording of the system
        // the tests run on.
        QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << "." << qt_error_string(EACCES);
        QTest::newRow("read-only databases folder") << Fault::ReadOnlyDatabases << "databases" << qt_error_string(EACCES);
        QTest::newRow("read-only settings folder") << Fault::ReadOnlySettings << "settings" << qt_error_string(EACCES);
        QTest::newRow("lock held by another run") << Fault::LockHeld << QString() << QString();
        QTest::newRow("lock being written by a starting run") << Fault::LockBeingWritten << QString() << QString();
        QTest::newRow("full folder") << Fault::Full << "databases" << qt_error_string(EFBIG);
        QTest::newRow("stale lock in a full folder") << Fault::StaleLockInFullFolder << "databases" << qt_error_string(EFBIG);
        QTest::newRow("lock without details in a read-only folder")
            << Fault::UnfinishedLockInReadOnlyFolder << "databases" << qt_error_string(EACCES);
        QTest::newRow("nearly full folder") << Fault::NearlyFull << "databases" << qt_error_string(EFBIG);
        QTest::newRow("working database is a folder") << Fault::DatabaseIsFolder << "databases" << qt_error_string(EISDIR);
    }

    void unusableFolderIsExplained() {
        QFETCH(Fault, fault);
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // For the read-only folder the subfolders must be absent: creating them is what has to
        // fail, and the box then names the working folder itself.
        test::TempWorkdir wd(fault != Fault::ReadOnlyFolder);
        // The temporary path may contain a symbolic link, while the box is expected to show the
        // resolved path.
        const QString root = QFileInfo(wd.path()).canonicalFilePath();
        const QString lockPath = QStringLiteral("databases/tessaroven.lock");
        // Creating the object makes no file; only tryLock does. Once locked, the file carries this
        // live process's number, so it cannot pass for a stale lock.
        QLockFile other(lockPath);
        if (fault == Fault::LockHeld) QVERIFY(other.tryLock(0));
        if (fault == Fault::StaleLockInFullFolder) writeStaleLock(lockPath);
        if (fault == Fault::LockBeingWritten) writeEmptyLock(lockPath, 0);
        if (fault == Fault::UnfinishedLockInReadOnlyFolder) writeEmptyLock(lockPath, 60);
        if (fault == Fault::DatabaseIsFolder) QVERIFY(QDir().mkpath(WORKING_DB));
        QString readOnly;
        if (fault == Fault::ReadOnlyFolder) readOnly = QStringLiteral(".");
        if (fault == Fault::ReadOnlyDatabases || fault == Fault::UnfinishedLockInReadOnlyFolder)
            readOnly = QStringLiteral("databases");
        if (fault == Fault::ReadOnlySettings) readOnly = QStringLiteral("settings");
        rlim_t limit = RLIM_INFINITY;
        // With a limit of 0 a file can still be created but takes no byte, so writing the lock's
        // details fails with EFBIG.
        if (fault == Fault::Full || fault == Fault::StaleLockInFullFolder) limit = 0;
        if (fault == Fault::NearlyFull) limit = 1024;  // the lock and settings fit, a database does not

        test::FakePrompts prompts;
        std::optional<WorkingFolder> opened;
        {
            const auto readable = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
            // Done before the rights are dropped, while the process still owns the folders it
            // created.
            if (!readOnly.isEmpty()) QVERIFY(QFile::setPermissions(readOnly, readable));
            // NoDotDot leaves "." in the list, so the working folder changes owner together with
            // its subfolders. An empty list makes OrdinaryUser do nothing.
            const QStringList owned = readOnly.isEmpty() ? QStringList() : QDir().entryList(QDir::Dirs | QDir::NoDotDot);
            const OrdinaryUser user(owned);
            // Declared after the user, so the limit is lifted first at the end of the block and
            // the rights come back after it.
            const test::FileSizeLimit cap(limit);
            if (user.ok() && cap.active()) opened = openWorkingFolder();
            // Write permission returns before the skip and the check below, which may leave the
            // function; otherwise the temporary folder could not be cleared.
            if (!readOnly.isEmpty()) QFile::setPermissions(readOnly, readable | QFileDevice::WriteOwner);
            if (!user.ok()) TESS_SKIP("cannot run with an ordinary user's rights");
            QVERIFY(cap.active());
        }

        QVERIFY(!opened);
        QCOMPARE(prompts.messages().size(), 1);
        const auto box = prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        if (folder.isEmpty()) {
            QCOMPARE(box.text, kAlreadyRunning);
            // The lock belongs to the other run, so being refused must not delete it.
            QVERIFY(QFile::exists(lockPath));
            return;
        }
        const QString shown =
            QDir::toNativeSeparators(folder == QLatin1String(".") ? root : root + QLatin1Char('/') + folder);
        QVERIFY2(box.text.contains(QLatin1Char('"') + shown + QLatin1Char('"')), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Reason: ") + reason), qPrintable(box.text));
        QVERIFY(!box.text.contains(QStringLiteral("already running")));
        // Nothing is left behind: no lock, no half-made database, no file of the checks.
        const QStringList left = QDir(QStringLiteral("databases")).entryList(QDir::Files | QDir::Hidden);
        const QStringList stale{QStringLiteral("tessaroven.lock")};  // an earlier run's, which could not be removed
        const bool lockLeft = fault == Fault::StaleLockInFullFolder || fault == Fault::UnfinishedLockInReadOnlyFolder;
        // The listing holds files only, so the folder standing in place of the working database
        // does not appear in it.
        QCOMPARE(left, lockLeft ? stale : QStringList());
    }

    void windowThatCannotBeOpenedIsExplained() {
        // The folder passed its checks, then the working database could not be made after all.
        test::TempWorkdir wd;
        wd.installAppData();
        test::useLoopbackNetwork();
        // A folder at the database's path makes creating the file fail. openMainWindow is called
        // directly, as openWorkingFolder would have refused this folder already.
        QVERIFY(QDir().mkpath(WORKING_DB));
        test::FakePrompts prompts;
        const std::unique_ptr<MainWindow> window = openMainWindow(qApp, QStringLiteral("English"));
        QVERIFY(!window);
        QCOMPARE(prompts.messages().size(), 1);
        const auto box = prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Tessaroven cannot start: the main window could not be opened.\n\n"
                                                    "Reason: ")),
                 qPrintable(box.text));
    }

    void splashScreen() {
        // Comes before the splash screen is built, so that its logo can be found; the pixmap size
        // checked below depends on it.
        registerResources();
        SplashScreen splash;
        QCOMPARE(splash.size(), QSize(640, 480));
        QCOMPARE(splash.minimumSize(), QSize(640, 480));
        QCOMPARE(splash.maximumSize(), QSize(640, 480));
        QCOMPARE(splash.windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint) | Qt::Window);
        QCOMPARE(splash.windowTitle(), QStringLiteral("Tessaroven"));
        QCOMPARE(splash.logo->pixmap().size(), QSize(384, 384));
        QVERIFY(splash.label_top->text().isEmpty());
        // The whole window, behind the labels too, is the artwork's background colour.
        const QImage shot = splash.grab().toImage();
        // Two opposite corners, each five pixels in: 640 - 5 = 635 and 480 - 5 = 475.
        QCOMPARE(shot.pixelColor(5, 5), QColor(QStringLiteral("#262935")));
        QCOMPARE(shot.pixelColor(635, 475), QColor(QStringLiteral("#262935")));
        // grab() renders the widget without showing it, so the test opens no window.
        QVERIFY(!splash.isVisible());
    }
};

TESS_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
