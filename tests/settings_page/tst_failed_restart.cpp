// A restart after saving the settings whose new process cannot start, walked through the real
// boxes under the real event loop: scripted prompts answer without one and cannot see a box that
// returns at once.

#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "projects/project_management.h"
#include "settings_page/settings.h"
#include "support/main_window_fixture.h"
#include "support/project_fixtures.h"
#include "support/project_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

const QString kFailure = QStringLiteral("the program could not be started again. The settings are saved; close this "
                                        "message, then start the program again.");

// How long the test keeps the failure box open, many autosave ticks long.
constexpr int kBoxOpenMs = 600;

}  // namespace

class TestFailedRestart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The user changes a key, saves, agrees to restart, discards the project's edits and confirms
    // the exit; the program file was replaced by a script whose interpreter is gone, so the check
    // before the restart passes and the start fails. The box stays until the user closes it,
    // nothing is written meanwhile, and the run ends with exit code 1.
    void failureBoxStaysUntilClosed() {
        MainWindowFixture f;
        MainWindow& w = f.window();
        f.workdir.writeFile(QStringLiteral("bin/tessaroven"), "#!/nonexistent/interpreter\n");
        const QString program = f.workdir.filePath(QStringLiteral("bin/tessaroven"));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
        w.restart_command.program = program;
        w.start_new_instance = nullptr;  // the real start
        QVERIFY(w.checkRestart().ok());

        const QString folder = makeFilledProject(QStringLiteral("Walk"), {QStringLiteral("one")});
        w.pm->load_projects();
        w.pm->load_project(folder);
        const QList<TextRow> stored = storedProjectRows(folder);
        w.pm->start_autosave_timer(60000);
        w.table->item(0, 1)->setText(QStringLiteral("edited"));  // pending until the next tick
        w.settings->sapling_api_key_input->setText(QStringLiteral("NEW-KEY"));
        w.show();

        QStringList seen;  // box titles, in order
        QString errorText;
        QElapsedTimer errorOpen;
        bool closedByUser = false;
        QStringList faults;  // what went wrong while the failure box was open
        const auto checkWhileOpen = [&] {
            if (w.pm->autosave_active()) faults << QStringLiteral("autosave running");
            if (storedProjectRows(folder) != stored) faults << QStringLiteral("project written");
            for (const QString db : {"databases/tm.db", "databases/tb.db"})
                if (QFile::exists(db)) faults << db + QStringLiteral(" exists");
        };
        QTimer driver;
        driver.setInterval(10);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const QString title = box->windowTitle();
            if (seen.isEmpty() || seen.last() != title) seen << title;
            if (title == QStringLiteral("Restart Application")) {
                box->button(QMessageBox::Yes)->click();
            } else if (title == QStringLiteral("Unsaved Changes")) {
                box->button(QMessageBox::Discard)->click();
            } else if (title == QStringLiteral("Confirm Exit")) {
                w.pm->autosave_timer->start(20);  // would tick many times while the failure box is open
                box->button(QMessageBox::Yes)->click();
            } else if (title == QStringLiteral("Error") && !closedByUser) {
                if (!errorOpen.isValid()) {
                    errorOpen.start();
                    errorText = box->text();
                }
                checkWhileOpen();
                if (errorOpen.elapsed() < kBoxOpenMs) return;
                closedByUser = true;
                box->button(QMessageBox::Ok)->click();
            } else {
                box->reject();
            }
        });
        QTimer deadline;  // a run that never ends must not hang the suite
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [] { QCoreApplication::exit(3); });

        prompts::install(nullptr);  // the real boxes
        const auto scripted = qScopeGuard([&f] { prompts::install(&f.prompts); });
        QTimer::singleShot(0, w.settings->save_button,
                           [&w] { QTest::mouseClick(w.settings->save_button, Qt::LeftButton); });
        driver.start();
        deadline.start(30000);
        const int loopResult = QApplication::exec();
        driver.stop();

        QCOMPARE(loopResult, 0);  // the run's own quit, not the deadline
        QCOMPARE(seen, (QStringList{"Restart Application", "Unsaved Changes", "Confirm Exit", "Error"}));
        QCOMPARE(errorText, QStringLiteral("An error occurred while saving the settings: ") + kFailure);
        QVERIFY2(closedByUser, "the box closed before the user closed it");
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QVERIFY(f.log.contains(LogLevel::Error, QStringLiteral("Error saving settings: ") + kFailure));
        QCOMPARE(f.exitCodes, QList<int>{1});
        QCOMPARE(settings::textOr(settings::load_settings(), "sapling_api_key", QString()), QStringLiteral("NEW-KEY"));
        QCOMPARE(storedProjectRows(folder), stored);  // Discard kept the project as it was
    }
};

QTEST_MAIN(TestFailedRestart)
#include "tst_failed_restart.moc"
