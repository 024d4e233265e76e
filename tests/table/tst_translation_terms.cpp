#include "lookup/core/term_map.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/table_mirror.h"

#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;

namespace {

const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");

lookup::TermMap terms(const QStringList& sources) {
    lookup::TermMap map;
    for (const QString& s : sources) map.insert(s, s.toUpper());
    return map;
}

}  // namespace

class TestTranslationTerms : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }
    void init() {
        f->prompts.calls.clear();
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    void theSourceColumnIsMarkedInOneWrite() {
        test::seedTable(w(), Rows{{QStringLiteral("Machine translation is a translation task."), QStringLiteral("translation")},
                                  {QStringLiteral("nothing to mark"), QString()},
                                  {QStringLiteral("gone"), QString()},
                                  {QStringLiteral("<-1->Translation<-1-> memory"), QString()}});
        delete w().table->takeItem(2, 0);
        const int full = w().mirror->core().fullRewrites();
        const int rows = w().mirror->core().rowWrites();

        QVERIFY(w().translation_table->highlight_source_column(terms({QStringLiteral("translation"), QStringLiteral("machine translation")}).sources()).ok());

        QCOMPARE(test::gridRows(w()),
                 (Rows{{B + QStringLiteral("Machine translation") + E + QStringLiteral(" is a ") + B + QStringLiteral("translation") + E +
                            QStringLiteral(" task."),
                        QStringLiteral("translation")},
                       {QStringLiteral("nothing to mark"), QString()},
                       {QString(), QString()},
                       {QStringLiteral("<-1->") + B + QStringLiteral("Translation") + E + QStringLiteral("<-1-> memory"), QString()}}));
        QVERIFY(!w().table->item(2, 0));
        QCOMPARE(w().table->item(0, 0)->data(Qt::EditRole).toString(), w().table->item(0, 0)->text());
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(w().mirror->core().fullRewrites() - full, 1);
        QCOMPARE(w().mirror->core().rowWrites() - rows, 0);

        // Nothing left to mark: nothing to write.
        QVERIFY(w().translation_table->highlight_source_column(terms({QStringLiteral("absent")}).sources()).ok());
        QCOMPARE(w().mirror->core().fullRewrites() - full, 1);
        QCOMPARE(w().translation_table->highlight_terms(QStringLiteral("a Translation"), terms({QStringLiteral("translation")}).sources()),
                 QStringLiteral("a ") + B + QStringLiteral("Translation") + E);
    }

    // The caller reports a failed write in its own words: the window shows no box of its own.
    void aFailedWriteIsReturned() {
        test::seedTable(w(), Rows{{QStringLiteral("a term"), QString()}});
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        const Status s = w().translation_table->highlight_source_column(terms({QStringLiteral("term")}).sources());
        QVERIFY(!s.ok());
        QCOMPARE(s.errorMessage(), QStringLiteral("injected failure"));
        QCoreApplication::processEvents();
        QCOMPARE(f->prompts.messages().size(), 0);
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
        // The window's own reporting is back for the next change.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                "BEGIN SELECT RAISE(ABORT, 'again'); END;")));
        w().table->item(0, 0)->setText(QStringLiteral("changed"));
        QTRY_COMPARE(f->prompts.messages().size(), 1);
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
    }
};

QTEST_MAIN(TestTranslationTerms)
#include "tst_translation_terms.moc"
