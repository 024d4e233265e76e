// Whether a restart can start the program again, checked before the run ends.

#include "mainwindow/core/start_command.h"
#include "support/core/temp_workdir.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

using namespace tess;

// The accepted case uses the command of the running test program itself; the refused cases each
// change one field of that command, so the changed field is what causes the refusal.
class TestStartCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ownCommand() {
        const StartCommand own = ownStartCommand();
        QCOMPARE(own.program, QCoreApplication::applicationFilePath());
        QVERIFY(own.arguments.isEmpty());
        QCOMPARE(own.workingDirectory, QDir::currentPath());
        QVERIFY(checkStartable(own).ok());
    }

    // "gone" exists neither as a folder nor as a parent of the program. The "no program" row names
    // no quoted path, because the program is empty.
    void refused_data() {
        QTest::addColumn<QString>("program");    // "own": this test program
        QTest::addColumn<QString>("directory");  // empty: the working directory
        QTest::addColumn<QString>("named");      // part of the error
        QTest::newRow("missing program") << "gone/tessaroven" << "" << "'gone/tessaroven' is not an executable file";
        QTest::newRow("no program") << "" << "" << "is not an executable file";
        QTest::newRow("a folder") << "settings" << "" << "'settings' is not an executable file";
        QTest::newRow("not executable") << "settings/plain.txt" << "" << "'settings/plain.txt' is not an executable file";
        QTest::newRow("working folder gone") << "own" << "gone" << "the folder 'gone' does not exist";
    }
    void refused() {
        QFETCH(QString, program);
        QFETCH(QString, directory);
        QFETCH(QString, named);
        test::TempWorkdir dir;
        dir.writeFile(QStringLiteral("settings/plain.txt"), "x");
        // Sets read and write only, so the file exists but has no execute permission. The relative
        // path relies on TempWorkdir having made its folder the current one.
        QFile::setPermissions(QStringLiteral("settings/plain.txt"), QFile::ReadOwner | QFile::WriteOwner);
        StartCommand command = ownStartCommand();
        if (program != QLatin1String("own")) command.program = program;
        if (!directory.isEmpty()) command.workingDirectory = directory;
        const Status checked = checkStartable(command);
        QVERIFY(!checked.ok());
        QVERIFY2(checked.errorMessage().startsWith(QStringLiteral("The program cannot be started again: ")),
                 qPrintable(checked.errorMessage()));
        // The fixed prefix is checked above; this part makes sure that the message names the right
        // cause, the program or the folder.
        QVERIFY2(checked.errorMessage().contains(named), qPrintable(checked.errorMessage()));
    }
};

// No window is needed, but applicationFilePath() requires the QCoreApplication that this macro
// creates.
QTEST_GUILESS_MAIN(TestStartCommand)
#include "tst_start_command.moc"
