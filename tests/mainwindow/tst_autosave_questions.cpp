// Autosave while the user answers the questions of closing the project, exiting and restarting,
// walked through the real boxes under the real event loop: scripted prompts answer without one,
// so no autosave tick could ever fall inside a question.

#include "projects/project_management.h"
#include "settings_page/settings.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "support/project_fixtures.h"
#include "support/project_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

// The user takes this long over every question: two autosave ticks and a half at its 1000 ms.
constexpr int kThinkMs = 2500;
// After the last box, long enough for one more tick to store what autosave would store.
constexpr int kAfterMs = 1600;

const QString kProject = QStringLiteral("Walk");

QMessageBox::StandardButton buttonNamed(const QString& name) {
    if (name == QLatin1String("Yes")) return QMessageBox::Yes;
    if (name == QLatin1String("No")) return QMessageBox::No;
    if (name == QLatin1String("Discard")) return QMessageBox::Discard;
    if (name == QLatin1String("Cancel")) return QMessageBox::Cancel;
    return QMessageBox::Ok;
}

}  // namespace

class TestAutosaveQuestions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With autosave on and one row edited, the user sets off down a road and answers each of its
    // boxes (title=button, in order) after thinking it over. While any box is open the project
    // holds what it held; afterwards it holds the edit only when the road was cancelled.
    void noTickStoresTheEditsInQuestion_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("editStored");
        QTest::addColumn<QList<int>>("exitCodes");
        QTest::newRow("close, discard")
            << "close" << QStringList{"Unsaved Changes=Discard", "Info=Ok"} << false << QList<int>{};
        QTest::newRow("close, cancel") << "close" << QStringList{"Unsaved Changes=Cancel"} << true << QList<int>{};
        QTest::newRow("exit, discard")
            << "exit" << QStringList{"Unsaved Changes=Discard", "Confirm Exit=Yes"} << false << QList<int>{0};
        // Cancelled exits: the pause ends with the question, and the next tick stores the edit.
        QTest::newRow("exit, cancel") << "exit" << QStringList{"Unsaved Changes=Cancel"} << true << QList<int>{};
        QTest::newRow("exit, discard, then stay")
            << "exit" << QStringList{"Unsaved Changes=Discard", "Confirm Exit=No"} << true << QList<int>{};
        QTest::newRow("restart, discard")
            << "restart"
            << QStringList{"Restart Application=Yes", "Unsaved Changes=Discard", "Confirm Exit=Yes"} << false
            << QList<int>{0};
        QTest::newRow("restart, cancel") << "restart"
                                         << QStringList{"Restart Application=Yes", "Unsaved Changes=Cancel"} << true
                                         << QList<int>{};
    }
    void noTickStoresTheEditsInQuestion() {
        QFETCH(QString, road);
        QFETCH(QStringList, answers);
        QFETCH(bool, editStored);
        QFETCH(QList<int>, exitCodes);

        MainWindowFixture f;
        MainWindow& w = f.window();
        // Shown first: on a slow run (the sanitizers) showing takes longer than an autosave
        // interval, and a tick between the edit and the road would store the edit before any
        // question is asked.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString folder = makeFilledProject(kProject, {QStringLiteral("one"), QStringLiteral("two")});
        w.pm->load_projects();
        QPushButton* load = rowButton(w.pm, kProject, QStringLiteral("Load"));
        QVERIFY(load);
        load->click();
        QVERIFY(w.pm->sync());
        rowButton(w.pm, kProject, QStringLiteral("Autosave"))->click();  // "Autosave started.", 1000 ms
        QVERIFY(w.pm->autosave_active());
        const QList<TextRow> stored = storedProjectRows(folder);
        QList<TextRow> edited = stored;
        edited[1].second = QStringLiteral("edited");
        w.table->item(1, 1)->setText(QStringLiteral("edited"));  // not stored before the next tick
        if (road == QLatin1String("restart")) w.settings->sapling_api_key_input->setText(QStringLiteral("NEW-KEY"));

        QStringList seen;    // box titles, in order
        QStringList faults;  // what was stored while a box was open
        QStringList pending = answers;
        QElapsedTimer boxOpen;  // the box on screen, since it came up
        QElapsedTimer lastAnswer;
        QPointer<QMessageBox> current;
        QPointer<QMessageBox> answered;  // may stay the active modal widget for a tick after the click
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box == answered) return;
            if (!box) {
                if (pending.isEmpty() && lastAnswer.isValid() && lastAnswer.elapsed() >= kAfterMs)
                    QCoreApplication::exit(0);
                return;
            }
            if (box != current) {
                current = box;
                seen << box->windowTitle();
                boxOpen.start();
            }
            if (storedProjectRows(folder) != stored)
                faults << QStringLiteral("stored while \"%1\" was open").arg(box->windowTitle());
            const QString answer = pending.isEmpty() ? QString() : pending.first();
            const QString title = answer.section(u'=', 0, 0);
            if (title != box->windowTitle()) {
                // A box the road should not show (recorded in `seen`): the walk ends here.
                pending.clear();
                lastAnswer.start();
                answered = box;
                box->reject();
                return;
            }
            if (boxOpen.elapsed() < kThinkMs && title != QLatin1String("Info")) return;
            pending.removeFirst();
            lastAnswer.start();
            answered = box;
            box->button(buttonNamed(answer.section(u'=', 1)))->click();
        });
        QTimer deadline;  // a road that never ends must not hang the suite
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [] { QCoreApplication::exit(3); });

        prompts::install(nullptr);  // the real boxes
        const auto scripted = qScopeGuard([&f] { prompts::install(&f.prompts); });
        QTimer::singleShot(0, &w, [&w, road] {
            if (road == QLatin1String("close")) rowButton(w.pm, kProject, QStringLiteral("Close"))->click();
            else if (road == QLatin1String("exit")) w.close();
            else QTest::mouseClick(w.settings->save_button, Qt::LeftButton);
        });
        driver.start();
        deadline.start(60000);
        const int loopResult = QApplication::exec();
        driver.stop();
        deadline.stop();

        QCOMPARE(loopResult, 0);
        QStringList titles;
        for (const QString& answer : answers) titles << answer.section(u'=', 0, 0);
        QVERIFY2(seen == titles, qPrintable(QStringLiteral("boxes seen: ") + seen.join(QStringLiteral(" | "))));
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QCOMPARE(storedProjectRows(folder), editStored ? edited : stored);
        QCOMPARE(f.exitCodes, exitCodes);
        QCOMPARE(f.newInstances, road == QLatin1String("restart") && !exitCodes.isEmpty() ? 1 : 0);
        // Cancel leaves the project loaded with autosave running as before.
        QCOMPARE(w.pm->autosave_active(), editStored);
        if (road == QLatin1String("close")) QCOMPARE(w.pm->sync() != nullptr, editStored);
    }
};

QTEST_MAIN(TestAutosaveQuestions)
#include "tst_autosave_questions.moc"
