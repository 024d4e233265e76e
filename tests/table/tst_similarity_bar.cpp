/*
 * Checks the painted similarity indicator by its pixels and by the value and colour it keeps. The
 * pixel test gives one grid the delegate and a second grid a real QProgressBar, with the same
 * style sheet and cell size, then grabs the indicator cell of both and demands identical images.
 * The other test sets, bounds, resets and reads indicators row by row on a grid that is never
 * shown.
 */
#include "mainwindow/core/stylesheets.h"
#include "table/similarity_bar.h"

#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QTableWidget>
#include <QtTest>

using namespace tess;

namespace {

QString chunkSheet(const QColor& color) {
    // QColor::name() gives lower-case digits, so pure red, "#ff0000", enters the sheet as
    // "#FF0000".
    return QStringLiteral("QProgressBar::chunk {\n    background-color: %1;\n    border-radius: 5px;\n}")
        .arg(color.name().toUpper());
}

// A grid like the translation page's: the theme's table sheet, a 100-pixel indicator column.
void shape(QTableWidget& t, const QString& sheet) {
    t.setStyleSheet(sheet);
    t.setRowCount(1);
    t.setColumnCount(3);
    // With the row height below this fixes the cell at 100 by 40 in both grids, so the images can
    // be compared pixel by pixel.
    t.horizontalHeader()->resizeSection(2, 100);
    t.verticalHeader()->resizeSection(0, 40);
    t.resize(500, 120);
}

QImage cell(QTableWidget& t) {
    const QRect r = t.visualRect(t.model()->index(0, 2));
    // QImage treats images of different formats as unequal, so both grabs are brought to one
    // format first.
    return t.viewport()->grab(r).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestSimilarityBar : public QObject {
    Q_OBJECT
private slots:
    // The painted indicator looks exactly like the progress-bar widget rows once held, in both
    // themes, plain and coloured.
    void paintsLikeTheWidget_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("color");
        for (const auto& [theme, sheet] : {std::pair{"dark", &styles::darkTableSheet}, std::pair{"light", &styles::lightTableSheet}}) {
            for (const int value : {0, 37, 100}) {
                // The default QColor is invalid and stands for the plain look. Two themes, three
                // values and three looks give 18 rows.
                QTest::addRow("%s plain %d", theme, value) << sheet() << value << QColor();
                QTest::addRow("%s full %d", theme, value) << sheet() << value << INDICATOR_FULL_COLOR;
                QTest::addRow("%s partial %d", theme, value) << sheet() << value << INDICATOR_PARTIAL_COLOR;
            }
        }
    }
    void paintsLikeTheWidget() {
        QFETCH(QString, sheet);
        QFETCH(int, value);
        QFETCH(QColor, color);
        QTableWidget painted;
        QTableWidget widget;
        shape(painted, sheet);
        shape(widget, sheet);
        painted.setItemDelegateForColumn(2, new SimilarityDelegate(&painted));
        setSimilarityIndicator(&painted, 0, value, color);
        auto* bar = new QProgressBar;
        bar->setValue(value);
        if (color.isValid()) bar->setStyleSheet(chunkSheet(color));
        widget.setCellWidget(0, 2, bar);
        painted.show();
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&painted));
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const QImage a = cell(painted);
        const QImage b = cell(widget);
        QCOMPARE(a.size(), b.size());
        // The file names are fixed, so a later failing row overwrites the images of an earlier
        // one.
        if (a != b) {
            a.save(QDir::temp().filePath(QStringLiteral("indicator_painted.png")));
            b.save(QDir::temp().filePath(QStringLiteral("indicator_widget.png")));
        }
        QVERIFY(a == b);
    }

    // Values and colours live on the row's item; a new value replaces the old one, an invalid
    // colour gives back the plain look, a row without an item shows nothing.
    void heldOnTheItem() {
        QTableWidget t(3, 3);
        QVERIFY(!similarityIndicator(&t, 0));
        setSimilarityIndicator(&t, 0, 100, INDICATOR_FULL_COLOR);
        setSimilarityIndicator(&t, 1, 140);
        QCOMPARE(similarityIndicator(&t, 0)->value, 100);
        QCOMPARE(similarityIndicator(&t, 0)->color, INDICATOR_FULL_COLOR);
        QCOMPARE(similarityIndicator(&t, 1)->value, 100);  // bounded
        QVERIFY(!similarityIndicator(&t, 1)->color.isValid());
        SimilarityBar::resetInRow(&t, 0);
        QCOMPARE(similarityIndicator(&t, 0)->value, 0);
        QVERIFY(!similarityIndicator(&t, 0)->color.isValid());
        // Only the two flags together would let a user edit the cell, so an item with just one of
        // them passes.
        QVERIFY(!(t.item(0, 2)->flags() & Qt::ItemIsEditable && t.item(0, 2)->flags() & Qt::ItemIsEnabled));
        QVERIFY(!t.cellWidget(0, 2));
        QVERIFY(!similarityIndicator(&t, 2));
    }
};

QTEST_MAIN(TestSimilarityBar)
#include "tst_similarity_bar.moc"
