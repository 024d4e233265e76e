#include "table/row_header.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

using namespace tess;

namespace {

// Two grids with the same rows: one with the caching header, one with Qt's own.
struct Twins {
    QTableWidget cached;
    QTableWidget stock;
    RowHeader* header;

    explicit Twins(int rows) : header(new RowHeader(&cached)) {
        cached.setVerticalHeader(header);
        for (QTableWidget* t : {&cached, &stock}) {
            t->setRowCount(rows);
            t->setColumnCount(2);
            t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            for (int r = 0; r < rows; ++r) t->setItem(r, 0, new QTableWidgetItem(QStringLiteral("row %1").arg(r)));
            t->resize(400, 300);
            t->show();
        }
    }
    template <typename F>
    void both(F change) {
        change(cached);
        change(stock);
    }
    // Section sizes (height) and the header's width, as each grid lays them out.
    static QList<int> sizes(QTableWidget& t) {
        t.verticalHeader()->resizeSections(QHeaderView::ResizeToContents);
        QList<int> out;
        for (int r = 0; r < t.rowCount(); ++r) out << t.verticalHeader()->sectionSize(r);
        out << t.verticalHeader()->sizeHint().width();
        return out;
    }
    void verifySame() {
        QCOMPARE(sizes(cached), sizes(stock));
    }
};

// Two grids with wrapping texts: one whose rows follow their contents through the header's own
// measuring, one through Qt's ResizeToContents, which measures every row after any change.
struct Followers {
    QTableWidget own;
    QTableWidget stock;
    RowHeader* header;

    explicit Followers(int rows) : header(new RowHeader(&own)) {
        own.setVerticalHeader(header);
        for (QTableWidget* t : {&own, &stock}) {
            t->setRowCount(rows);
            t->setColumnCount(2);
            t->setWordWrap(true);
            for (int r = 0; r < rows; ++r) {
                t->setItem(r, 0, new QTableWidgetItem(r % 3 ? QStringLiteral("short %1").arg(r) : longText(r)));
                t->setItem(r, 1, new QTableWidgetItem(QStringLiteral("x")));
            }
            t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            t->resize(420, 300);
            t->show();
        }
        stock.verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        rowsFollowContents(&own);
    }
    static QString longText(int r) {
        return QStringLiteral("row %1: a sentence long enough to wrap over several lines in a narrow column").arg(r);
    }
    template <typename F>
    void both(F change) {
        change(own);
        change(stock);
    }
    // Row heights once the idle measuring has caught up.
    QList<int> ownSizes() {
        // Only a bound for a header that never settles: 20,000 rows measured in the background
        // take far longer than 10 s under the sanitizers' full stack unwinding.
        if (!QTest::qWaitFor([this] { return header->rowsWaiting() == 0; }, 180000)) return {};
        QList<int> out;
        for (int r = 0; r < own.rowCount(); ++r) out << own.verticalHeader()->sectionSize(r);
        return out;
    }
    QList<int> stockSizes() {
        stock.verticalHeader()->resizeSections(QHeaderView::ResizeToContents);
        QList<int> out;
        for (int r = 0; r < stock.rowCount(); ++r) out << stock.verticalHeader()->sectionSize(r);
        return out;
    }
};

}  // namespace

class TestRowHeader : public QObject {
    Q_OBJECT
private slots:
    // Whatever changes, the caching header lays rows out exactly as Qt's own header does.
    void measuresLikeTheStockHeader_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("as built") << 0;
        QTest::newRow("labels replaced") << 1;
        QTest::newRow("style sheet with a large font and padding") << 2;
        QTest::newRow("font changed") << 3;
        QTest::newRow("rows added") << 4;
        QTest::newRow("a label with a font of its own") << 5;
        QTest::newRow("model set again, then rows added") << 6;
    }
    void measuresLikeTheStockHeader() {
        QFETCH(int, change);
        Twins t(120);
        QVERIFY(QTest::qWaitForWindowExposed(&t.cached));
        t.verifySame();
        t.both([change](QTableWidget& g) {
            switch (change) {
            case 1: {
                QStringList labels;
                for (int r = 0; r < g.rowCount(); ++r) labels << QString(r % 7 + 1, QLatin1Char('W'));
                g.setVerticalHeaderLabels(labels);
                break;
            }
            case 2:
                g.setStyleSheet(QStringLiteral("QHeaderView::section { font-size: 30px; padding: 9px; }"));
                break;
            case 3: {
                QFont f = g.verticalHeader()->font();
                f.setPointSize(f.pointSize() * 2);
                g.verticalHeader()->setFont(f);
                break;
            }
            case 4:
                g.setRowCount(12000);
                break;
            case 5: {
                auto* label = new QTableWidgetItem(QStringLiteral("7"));
                QFont big = g.font();
                big.setPointSize(big.pointSize() * 3);
                label->setFont(big);
                g.setVerticalHeaderItem(6, label);
                break;
            }
            case 6:
                g.verticalHeader()->setModel(g.model());
                g.setRowCount(300);
                break;
            default: break;
            }
        });
        t.verifySame();
    }

    // Editing a cell re-lays out every row of a grid that sizes rows to their contents; the row
    // labels themselves are not measured again.
    void anEditMeasuresNoLabelAgain() {
        Twins t(3000);
        QVERIFY(QTest::qWaitForWindowExposed(&t.cached));
        Twins::sizes(t.cached);
        const int measured = t.header->labelsMeasured();
        QVERIFY(measured > 0);
        QVERIFY(measured <= 3000);
        t.cached.item(1500, 0)->setText(QStringLiteral("edited"));
        Twins::sizes(t.cached);
        QCOMPARE(t.header->labelsMeasured(), measured);
    }

    // Rows that follow their contents end up exactly as high as Qt's ResizeToContents makes them,
    // whatever changed since.
    void followsContentsLikeTheStockHeader_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("as built") << 0;
        QTest::newRow("a short text made long") << 1;
        QTest::newRow("a long text made short") << 2;
        QTest::newRow("columns narrowed") << 3;
        QTest::newRow("rows inserted in the middle") << 4;
        QTest::newRow("rows removed") << 5;
        QTest::newRow("larger font") << 6;
    }
    void followsContentsLikeTheStockHeader() {
        QFETCH(int, change);
        Followers t(200);
        QVERIFY(QTest::qWaitForWindowExposed(&t.own));
        QCOMPARE(t.ownSizes(), t.stockSizes());
        t.both([change](QTableWidget& g) {
            switch (change) {
            case 1: g.item(4, 0)->setText(Followers::longText(4) + Followers::longText(4)); break;
            case 2: g.item(3, 0)->setText(QStringLiteral("x")); break;
            case 3: g.resize(260, 300); break;
            case 4:
                for (int k = 0; k < 3; ++k) {
                    g.insertRow(50);
                    g.setItem(50, 0, new QTableWidgetItem(Followers::longText(k) + Followers::longText(k)));
                }
                break;
            case 5:
                for (int k = 0; k < 10; ++k) g.removeRow(20);
                break;
            case 6: g.setStyleSheet(QStringLiteral("QTableWidget { font-size: 24px; }")); break;
            default: break;
            }
        });
        QCOMPARE(t.ownSizes(), t.stockSizes());
    }

    // An edit measures its own row and no other; rows about to be shown are measured before
    // they are painted, the rest later.
    void anEditMeasuresItsRowAlone() {
        Followers t(20000);
        QVERIFY(QTest::qWaitForWindowExposed(&t.own));
        QVERIFY(t.header->sectionSize(0) > t.header->sectionSize(1));  // shown: measured at once
        QVERIFY(!t.ownSizes().isEmpty());
        const qint64 before = t.header->rowsMeasured();
        t.own.item(9000, 1)->setText(Followers::longText(9000));
        QTRY_COMPARE(t.header->rowsWaiting(), 0);
        QCOMPARE(t.header->rowsMeasured() - before, 1);
        QVERIFY(t.header->sectionSize(9000) > t.header->sectionSize(9001));
    }

    // Rows sized from outside keep that size until the rows follow their contents again.
    void rowsSizedFromOutsideKeepTheirSize() {
        Followers t(30);
        QVERIFY(QTest::qWaitForWindowExposed(&t.own));
        QVERIFY(!t.ownSizes().isEmpty());
        t.header->resizeSection(0, 100);
        t.both([](QTableWidget& g) { g.item(0, 0)->setText(QStringLiteral("x")); });
        QVERIFY(!t.ownSizes().isEmpty());
        QCOMPARE(t.header->sectionSize(0), 100);
        rowsFollowContents(&t.own);
        QCOMPARE(t.ownSizes(), t.stockSizes());
    }
};

QTEST_MAIN(TestRowHeader)
#include "tst_row_header.moc"
