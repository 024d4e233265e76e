/*
 * Checks how a table widget becomes export rows and header labels, on tables built in memory. One
 * test fills a grid with gaps and compares the full result, the other uses a table with no cells
 * and one with no items or headers. Both expect a missing item to read as empty text and not to
 * drop its row.
 */
#include "export/grid_rows.h"

#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

class TestGridRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingItemsReadAsEmptyText() {
        QTableWidget table(4, 3);
        table.setHorizontalHeaderLabels({QStringLiteral("EN"), QStringLiteral(" pt-BR "), QStringLiteral("  Similarity")});
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("<-1->Hello<-1->")));
        table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("Ol\u00e1")));
        table.setItem(1, 1, new QTableWidgetItem(QStringLiteral("only target")));
        table.setItem(2, 0, new QTableWidgetItem(QStringLiteral("only source")));
        table.setItem(3, 2, new QTableWidgetItem(QStringLiteral("not exported")));
        // A cell widget is not an item, and column 2 must not reach the rows whichever of the two
        // it holds.
        table.setCellWidget(0, 2, new QProgressBar);

        const QList<ExportRow> expected{
            {QStringLiteral("<-1->Hello<-1->"), QStringLiteral("Ol\u00e1")},  // raw: each writer cleans
            {QString(), QStringLiteral("only target")},
            {QStringLiteral("only source"), QString()},
            {QString(), QString()},
        };
        QCOMPARE(gridRows(table), expected);
        const HeaderLabels labels = gridHeaderLabels(table);
        QCOMPARE(labels.source, QStringLiteral("EN"));
        // The spaces around the label must survive, so labels come back untrimmed.
        QCOMPARE(labels.target, QStringLiteral(" pt-BR "));
    }

    void emptyGridAndMissingHeaders() {
        QTableWidget none;
        QVERIFY(gridRows(none).isEmpty());
        QVERIFY(gridHeaderLabels(none).source.isEmpty());
        // One row with no items still yields one row, with both texts empty.
        QTableWidget bare(1, 3);
        QCOMPARE(gridRows(bare), (QList<ExportRow>{{QString(), QString()}}));
        QVERIFY(gridHeaderLabels(bare).target.isEmpty());
    }
};

QTEST_MAIN(TestGridRows)
#include "tst_grid_rows.moc"
