// An open whose grid rebuild fails once the loader has stored the file (memory running out on a
// huge file): the translator is told, the table before the open stays in the grid and in the
// working database, nothing is left locked, and the next open works.
#include "app/core/header_config.h"
#include "app/core/working_store.h"
#include "mainwindow/main_window.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/translation_page.h"
#include "table/translation_table.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <new>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;

Q_DECLARE_METATYPE(Rows)

namespace {

enum class Opener { SourceDocument, BilingualFile };

const Rows kOldRows{{"old source", "old target"}, {"<-1->second<-1->", ""}, {"third", "dritte"}};

QStringList headerLabels(QTableWidget* table) {
    QStringList labels;
    for (int c = 0; c < table->columnCount(); ++c)
        labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return labels;
}

// A write through a connection of its own that may not wait: fails while any lock is held.
QString writeWithoutWaiting() {
    auto c = sql::Connection::open(WORKING_DB, 0);
    if (!c) return c.errorMessage();
    const Status s = c->exec(QStringLiteral("BEGIN IMMEDIATE; UPDATE data SET source = source; COMMIT;"));
    c->rollback();
    return s ? QString() : s.errorMessage();
}

}  // namespace

Q_DECLARE_METATYPE(Opener)

class TestRebuildAfterLoad : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    FakePrompts& prompts() { return f->prompts; }

    QString makeFile(const QString& name, const QByteArray& bytes) {
        f->workdir.writeFile(name, bytes);
        return f->workdir.filePath(name);
    }

    // Answers every question of an open that replaces the table; a source document gets new codes.
    void scriptOpen(Opener opener, const QString& path) {
        prompts().answerMessage(QMessageBox::Yes);  // clear the table
        prompts().answerOpenFile(path);
        if (opener == Opener::SourceDocument) {
            prompts().answerMessage(QMessageBox::Yes);  // replace the codes
            prompts().answerText(QStringLiteral("xx"));
            prompts().answerText(QStringLiteral("yy"));
        } else {
            prompts().answerMessage(QMessageBox::No);  // no header line
        }
        prompts().answerExec(FakePrompts::runReally());  // reading
        prompts().answerExec(FakePrompts::runReally());  // storing
    }

    // The translation page's own buttons.
    void open(Opener opener) {
        TranslationPage* page = w().translation_page;
        (opener == Opener::SourceDocument ? page->open_source_file_button : page->open_source_target_file_button)->click();
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        test::seedTable(w(), kOldRows);
        HeaderConfig::source_lang = QStringLiteral("de");
        HeaderConfig::target_lang = QStringLiteral("fr");
        w().workspace->load_table(HeaderConfig::source_lang, HeaderConfig::target_lang);
        w().source_file = QStringLiteral("previous.docx");
        w().styles = {{1, "old"}};
        prompts().calls.clear();
        f->log.clear();
    }

    void cleanup() {
        w().translation_table->during_rebuild = nullptr;
        QVERIFY2(prompts().allAnswersUsed(), "an answer was left unused");
        QTRY_VERIFY(!w().thread_);
    }

    void failedRebuildKeepsTheTable_data() {
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("nextBytes");
        QTest::addColumn<Rows>("nextRows");

        QTest::newRow("source document") << Opener::SourceDocument << "big.txt" << QByteArray("one\ntwo\nthree\nfour\n")
                                         << QByteArray("p\nq") << Rows{{"p", ""}, {"q", ""}};
        QTest::newRow("bilingual file") << Opener::BilingualFile << "pairs.txt"
                                        << QByteArray("one\teins\ntwo\tzwei\nthree\tdrei\nfour\tvier\n")
                                        << QByteArray("p\tP\nq\tQ") << Rows{{"p", "P"}, {"q", "Q"}};
    }

    void failedRebuildKeepsTheTable() {
        QFETCH(Opener, opener);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, nextBytes);
        QFETCH(Rows, nextRows);
        const QStringList headers = headerLabels(w().table);
        int failures = 1;
        w().translation_table->during_rebuild = [&failures] {
            if (failures > 0) {
                --failures;
                throw std::bad_alloc();
            }
        };
        const QString path = makeFile(name, bytes);
        scriptOpen(opener, path);

        open(opener);

        QCOMPARE(failures, 0);  // the rebuild did fail
        const auto box = prompts().lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        const QString text = QStringLiteral("An error occurred while loading '") + path + QStringLiteral("': std::bad_alloc");
        QCOMPARE(box.text, text);
        QVERIFY(f->log.messages(LogLevel::Error).contains(text));
        // The table before the open, in the grid and in the store, and what describes it.
        QCOMPARE(test::gridRows(w()), kOldRows);
        QCOMPARE(test::storedRows(), kOldRows);
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(headerLabels(w().table), headers);
        QCOMPARE((QStringList{HeaderConfig::source_lang, HeaderConfig::target_lang}), (QStringList{"de", "fr"}));
        QCOMPARE(w().source_file, QStringLiteral("previous.docx"));
        QCOMPARE(w().styles, (StyleMap{{1, "old"}}));
        // Nothing holds the database.
        QVERIFY(!w().conn.inTransaction());
        QCOMPARE(writeWithoutWaiting(), QString());

        // The next open, of a small file, goes through.
        QTRY_VERIFY(!w().thread_);
        prompts().calls.clear();
        f->log.clear();
        scriptOpen(opener, makeFile(QStringLiteral("small.txt"), nextBytes));
        open(opener);
        for (const auto& m : prompts().messages()) QVERIFY2(m.icon != QMessageBox::Critical, qPrintable(m.text));
        QVERIFY(f->log.messages(LogLevel::Error).isEmpty());
        QCOMPARE(test::gridRows(w()), nextRows);
        QCOMPARE(test::storedRows(), nextRows);
    }
};

QTEST_MAIN(TestRebuildAfterLoad)
#include "tst_rebuild_after_load.moc"
