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
};

QTEST_MAIN(TestRowHeader)
#include "tst_row_header.moc"
