/*
 * Drives the creation of an empty translation table through a real main window, with the answers
 * to its dialogs scripted in advance. Each test seeds the grid, queues answers in the order the
 * questions will come, calls create_table() and then compares the recorded prompts, grid, stored
 * rows, language codes and log. One window serves all tests, so init() puts the shared state back
 * before each of them, and cleanup() checks that no queued answer is left and that grid and store
 * still agree.
 */
#include "app/core/header_config.h"
#include "mainwindow/main_window.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/create_table.h"
#include "table/translation_page.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;
using Texts = QList<std::optional<QString>>;  // answers to the text questions; nullopt cancels

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Texts)

class TestCreateTable : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        f->prompts.calls.clear();
        f->log.clear();
        HeaderConfig::reset();
        // databaseFailureChangesNothing() drops its trigger only in its last line, and a failed
        // check returns before that. Without this line the trigger would then go on refusing rowid
        // 3 in later tests.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void cleanup() {
        // A leftover answer means that fewer questions were asked than the test expected, so each
        // test must queue exactly what its path consumes.
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    void prompts_data() {
        QTest::addColumn<std::optional<int>>("rows");
        QTest::addColumn<Texts>("codes");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("headers");  // empty: nothing created
        const QString badSource = QStringLiteral("Please enter a valid code with 2 to 6 characters for the source language.");
        const QString badTarget = QStringLiteral("Please enter a valid code with 2 to 6 characters for the target language.");
        // Both default codes have six characters, the upper limit named in the warnings, so they
        // pass unchanged.
        QTest::newRow("defaults kept") << std::optional(3) << Texts{QStringLiteral("Source"), QStringLiteral("Target")}
                                       << QStringList{} << QStringList{"Source", "Target"};
        // The spaces around PT count towards the length and are kept: four characters go in and
        // the same four appear in the header.
        QTest::newRow("codes as typed") << std::optional(1) << Texts{QStringLiteral("en"), QStringLiteral(" PT ")} << QStringList{}
                                        << QStringList{"en", " PT "};
        // An empty string is a given answer, unlike std::nullopt, which cancels. The source
        // therefore stays at the value init() restored.
        QTest::newRow("empty keeps the current code") << std::optional(2) << Texts{QString(), QStringLiteral("pt-BR")}
                                                      << QStringList{} << QStringList{"Source", "pt-BR"};
        // E is one character short and zh-Hant has seven, one too many. Each is refused with one
        // warning and the same question comes again, so two codes take four answers.
        QTest::newRow("too short, then fine") << std::optional(2)
                                              << Texts{QStringLiteral("E"), QStringLiteral("EN"), QStringLiteral("zh-Hant"), QStringLiteral("zh")}
                                              << QStringList{badSource, badTarget} << QStringList{"EN", "zh"};
        QTest::newRow("row count cancelled") << std::optional<int>() << Texts{} << QStringList{} << QStringList{};
        QTest::newRow("source code cancelled") << std::optional(2) << Texts{std::nullopt} << QStringList{} << QStringList{};
        // The source code was already accepted when the target is cancelled, yet it must not be
        // kept: the test expects the old source code afterwards.
        QTest::newRow("target code cancelled") << std::optional(2) << Texts{QStringLiteral("EN"), std::nullopt} << QStringList{}
                                               << QStringList{};
    }

    void prompts() {
        QFETCH(std::optional<int>, rows);
        QFETCH(Texts, codes);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, headers);
        test::seedTable(w(), Rows{{QString(), QStringLiteral(" ")}});  // no text: no question first
        w().source_file = QStringLiteral("some.docx");
        f->prompts.answerInt(rows);
        for (const auto& c : codes) f->prompts.answerText(c);
        w().translation_page->create_table->create_table();

        // The number question being the very first call also shows that a table holding only a
        // blank did not trigger the question about clearing.
        const auto& ask = f->prompts.calls.first();
        QCOMPARE(ask.kind, FakePrompts::Kind::Int);
        QCOMPARE(ask.title, QStringLiteral("Create Source File"));
        QCOMPARE(ask.prefill, QStringLiteral("10"));
        QStringList shownWarnings;
        QStringList prefills;
        for (const auto& c : f->prompts.calls) {
            // The closing success message is recorded as a message too, so the icon is needed to
            // pick out the refusals.
            if (c.kind == FakePrompts::Kind::Message && c.icon == QMessageBox::Warning) shownWarnings << c.text;
            if (c.kind == FakePrompts::Kind::Text) prefills << c.prefill;
        }
        QCOMPARE(shownWarnings, warnings);
        for (const QString& p : prefills) QVERIFY2(p == u"Source" || p == u"Target", qPrintable(p));  // never the refused text
        // Cancelled cases end here, with the seeded row and the file name untouched. The return
        // also protects the code below, which dereferences rows and indexes headers, either of
        // which may be empty in these cases.
        if (headers.isEmpty()) {
            QCOMPARE(w().table->rowCount(), 1);
            QCOMPARE(HeaderConfig::source_lang, QStringLiteral("Source"));
            QCOMPARE(w().source_file, QStringLiteral("some.docx"));
            return;
        }
        const int n = *rows;
        QCOMPARE(HeaderConfig::source_lang, headers[0]);
        QCOMPARE(HeaderConfig::target_lang, headers[1]);
        QCOMPARE(w().table->rowCount(), n);
        QCOMPARE(w().table->horizontalHeaderItem(0)->text(), headers[0]);
        QCOMPARE(w().table->horizontalHeaderItem(1)->text(), headers[1]);
        QCOMPARE(w().table->horizontalHeaderItem(2)->text(), QStringLiteral("  Similarity"));
        // With a count of 1 the row count alone could not tell the new table from the seeded one;
        // the stored blank having gone does.
        QCOMPARE(test::storedRows(), Rows(n, TextRow{QString(), QString()}));
        QVERIFY(w().source_file.isEmpty());
        for (int r = 0; r < n; ++r) {
            QCOMPARE(w().table->verticalHeader()->sectionSize(r), 100);
            QCOMPARE(w().table->verticalHeader()->sectionResizeMode(r), QHeaderView::Fixed);
            // An exact match on the flags: the similarity cell is enabled but can be neither
            // selected nor edited.
            QCOMPARE(w().table->item(r, 2)->flags(), Qt::ItemIsEnabled);
            QVERIFY(!w().table->cellWidget(r, 2));
            QCOMPARE(w().table->item(r, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignTop));
        }
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Created a source file with %1 rows.").arg(n));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Creating source file with %1 rows...").arg(n)));
    }

    void rowCountIsBounded() {
        test::seedTable(w(), Rows{});
        // Far above the limit on purpose. The count ends at 100000 without a second number being
        // asked for, so one answer is enough.
        f->prompts.answerInt(5000000);
        f->prompts.answerText(QString());
        f->prompts.answerText(QString());
        w().translation_page->create_table->create_table();
        const auto& ask = f->prompts.calls.first();
        QCOMPARE(ask.kind, FakePrompts::Kind::Int);
        QCOMPARE(w().table->rowCount(), 100000);  // the dialog's maximum
        QCOMPARE(test::storedRows().size(), 100000);
        // Empties the grid again so that the comparison in cleanup() and the following tests do
        // not have to work through 100000 rows.
        test::seedTable(w(), Rows{});
    }

    void asksBeforeDiscardingText_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("cancel") << QMessageBox::Cancel;
        QTest::newRow("yes") << QMessageBox::Yes;
    }

    void asksBeforeDiscardingText() {
        QFETCH(QMessageBox::StandardButton, answer);
        // One filled cell in one of two rows is enough to bring up the question.
        test::seedTable(w(), Rows{{QStringLiteral("keep me"), QString()}, {QString(), QString()}});
        f->prompts.answerMessage(answer);
        // After Cancel nothing more is asked, and answers queued anyway would make cleanup() fail.
        if (answer == QMessageBox::Yes) {
            f->prompts.answerInt(3);
            f->prompts.answerText(QString());
            f->prompts.answerText(QString());
        }
        w().translation_page->create_table->create_table();
        const auto question = f->prompts.messages().first();
        QCOMPARE(question.title, QStringLiteral("Clear Table?"));
        QCOMPARE(question.defaultButton, QMessageBox::Cancel);
        QCOMPARE(w().table->rowCount(), answer == QMessageBox::Yes ? 3 : 2);
        // The question is the only call recorded: neither a row count nor a closing message
        // follows a refusal.
        if (answer != QMessageBox::Yes) QCOMPARE(f->prompts.calls.size(), 1);
    }

    void databaseFailureChangesNothing() {
        // Seeded before the trigger exists, and with two rows, so that the old count differs from
        // the five requested below. The insert of rowid 3 then fails partway through the creation.
        // The condition relies on the insert naming its rowid, because SQLite leaves NEW.rowid
        // undefined in a BEFORE INSERT trigger otherwise.
        test::seedTable(w(), Rows{{QString(), QString()}, {QString(), QString()}});
        QVERIFY(test::runOnStore(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.rowid = 3 BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        f->prompts.answerInt(5);
        f->prompts.answerText(QStringLiteral("EN"));
        f->prompts.answerText(QStringLiteral("DE"));
        w().translation_page->create_table->create_table();
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("An error occurred: injected failure"));
        QVERIFY(f->log.contains(LogLevel::Error, QStringLiteral("An error occurred: injected failure")));
        QCOMPARE(HeaderConfig::source_lang, QStringLiteral("Source"));  // codes only with a table
        QCOMPARE(w().table->rowCount(), 2);
        QCOMPARE(test::storedRows().size(), 2);  // the deletion was rolled back with the rest
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
    }

    // Fixed row heights belong to creation only. The first check proves they were set, so the
    // change to ResizeToContents can be put down to load_table() building the same two rows again.
    void rebuildAfterCreationFollowsTheContents() {
        test::seedTable(w(), Rows{});
        f->prompts.answerInt(2);
        f->prompts.answerText(QString());
        f->prompts.answerText(QString());
        w().translation_page->create_table->create_table();
        QCOMPARE(w().table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        w().workspace->load_table();
        QCOMPARE(w().table->verticalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    }
};

QTEST_MAIN(TestCreateTable)
#include "tst_create_table.moc"
