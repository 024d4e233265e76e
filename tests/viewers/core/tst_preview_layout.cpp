// The preview's own document layout against Qt's: the same document, laid out by both at the same
// width, must put every paragraph in the same place, report the same size and hit the same
// characters, after each kind of change the preview makes.

#include "support/core/rich_text_render.h"
#include "viewers/core/block_heights.h"
#include "viewers/core/preview_document.h"
#include "viewers/core/preview_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <functional>

using namespace tess;
using namespace tess::viewers;
using tess::test::renderRichText;

namespace {

const QString kDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

PreviewRows sampleRows(int n) {
    const QStringList texts = {
        QStringLiteral("A short line"),
        QStringLiteral("A paragraph with <-1->bold words<-1-> long enough to wrap over more than one line of the page, "
                       "and then some more words so that it takes three lines at least"),
        QString(),
        QStringLiteral("مرحبا بالعالم، هذه فقرة من اليمين إلى اليسار تكفي لتلتف على سطرين في الصفحة الضيقة"),
        QStringLiteral("Averyveryveryverylongwordwithoutanyspacethatmustbebrokenanywherebecauseitdoesnotfit"),
        QStringLiteral("Two lines\nin one cell"),
        QStringLiteral("<-2->Italic<-2-> and ˹term˺ and tab\there"),
    };
    PreviewRows rows;
    for (int i = 0; i < n; ++i) {
        if (i % 11 == 10) rows.append(std::nullopt);
        else rows.append(QStringLiteral("%1: ").arg(i) + texts.at(i % texts.size()));
    }
    return rows;
}

StyleMap sampleStyles() {
    StyleMap styles;
    styles.insert(1, QStringLiteral("<w:rPr %1><w:b/></w:rPr>").arg(kDecl));
    styles.insert(2, QStringLiteral("<w:rPr %1><w:i/></w:rPr>").arg(kDecl));
    return styles;
}

// A document set up as a text box sets up its own.
void prepare(QTextDocument& document, qreal width) {
    QFont font = document.defaultFont();
    font.setPixelSize(16);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setUndoRedoEnabled(false);
    document.setPageSize(QSizeF(width, -1));
}

// Both layouts must agree on the size, every paragraph's rectangle and the character hit at
// points all over the document (between lines and paragraphs, past the ends of lines, outside).
void compareLayouts(QTextDocument& ours, QTextDocument& theirs) {
    auto* layout = qobject_cast<PreviewLayout*>(ours.documentLayout());
    QVERIFY(layout);
    QTRY_COMPARE(layout->waitingBlocks(), 0);
    QCOMPARE(ours.blockCount(), theirs.blockCount());
    QCOMPARE(ours.documentLayout()->documentSize(), theirs.documentLayout()->documentSize());
    QCOMPARE(ours.documentLayout()->frameBoundingRect(ours.rootFrame()),
             theirs.documentLayout()->frameBoundingRect(theirs.rootFrame()));
    for (QTextBlock a = ours.begin(), b = theirs.begin(); a.isValid(); a = a.next(), b = b.next())
        QCOMPARE(ours.documentLayout()->blockBoundingRect(a), theirs.documentLayout()->blockBoundingRect(b));
    const QSizeF size = theirs.documentLayout()->documentSize();
    for (qreal y = -5; y < size.height() + 10; y += 7) {
        for (qreal x = -5; x < size.width() + 10; x += 23) {
            const QPointF at(x, y);
            for (const Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int mine = ours.documentLayout()->hitTest(at, accuracy);
                const int qts = theirs.documentLayout()->hitTest(at, accuracy);
                QVERIFY2(mine == qts, qPrintable(QStringLiteral("at %1,%2 (accuracy %3): %4, not %5")
                                                     .arg(x).arg(y).arg(int(accuracy)).arg(mine).arg(qts)));
            }
        }
    }
}

}  // namespace

class TestPreviewLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heights_data() {
        QTest::addColumn<QList<qreal>>("heights");
        QTest::newRow("one") << QList<qreal>{7};
        QTest::newRow("several") << QList<qreal>{3, 20, 1, 1, 8, 13, 2};
        QTest::newRow("power of two") << QList<qreal>{5, 5, 5, 5, 5, 5, 5, 5};
    }
    // Tops, indexes at every height and changes, checked against plain sums.
    void heights() {
        QFETCH(QList<qreal>, heights);
        BlockHeights tree;
        QCOMPARE(tree.indexAt(3), qsizetype(-1));
        tree.replace(0, 0, heights);
        const auto check = [&](const QList<qreal>& expected) {
            QCOMPARE(tree.size(), expected.size());
            qreal top = 0;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QCOMPARE(tree.top(i), top);
                QCOMPARE(tree.indexAt(top), i);
                QCOMPARE(tree.indexAt(top + expected.at(i) - 0.5), i);
                top += expected.at(i);
            }
            QCOMPARE(tree.total(), top);
            QCOMPARE(tree.indexAt(-10), qsizetype(0));
            QCOMPARE(tree.indexAt(top + 10), expected.size() - 1);
        };
        check(heights);
        tree.set(0, 11);
        heights[0] = 11;
        check(heights);
        tree.replace(1, 0, {4, 6});
        heights.insert(1, 6);
        heights.insert(1, 4);
        check(heights);
        tree.replace(0, heights.size() - 1, {9});
        heights = {9, heights.last()};
        check(heights);
    }

    void matchesQtLayout_data() {
        QTest::addColumn<QString>("change");
        for (const char* change : {"none", "one row edited", "rows inserted", "rows removed", "restyled",
                                   "emptied", "narrower", "wider font"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void matchesQtLayout() {
        QFETCH(QString, change);
        QTextDocument ours;
        QTextDocument theirs;
        PreviewLayout::install(&ours);
        PreviewUpdater ourUpdater(&ours);
        PreviewUpdater theirUpdater(&theirs);
        const auto both = [&](const std::function<void(QTextDocument&, PreviewUpdater&)>& fn) {
            fn(ours, ourUpdater);
            fn(theirs, theirUpdater);
        };
        const auto write = [&](const PreviewRows& rows, const StyleMap& styles) {
            both([&](QTextDocument&, PreviewUpdater& updater) {
                updater.start(PreviewSnapshot{rows, styles});
                while (!updater.step(0)) {}
            });
        };
        both([](QTextDocument& document, PreviewUpdater&) { prepare(document, 320); });
        PreviewRows rows = sampleRows(60);
        write(rows, sampleStyles());
        compareLayouts(ours, theirs);

        StyleMap styles = sampleStyles();
        if (change == u"one row edited") {
            rows[30] = QStringLiteral("Edited, and now a good deal longer than the row it replaces, so it wraps");
        } else if (change == u"rows inserted") {
            rows.insert(20, QStringLiteral("new row"));
            rows.insert(0, QStringLiteral("new first row"));
        } else if (change == u"rows removed") {
            rows.remove(10, 15);
            rows.removeLast();
        } else if (change == u"restyled") {
            styles.insert(2, QStringLiteral("<w:rPr %1><w:b/><w:u/></w:rPr>").arg(kDecl));
        } else if (change == u"emptied") {
            rows.clear();
        } else if (change == u"narrower") {
            both([](QTextDocument& document, PreviewUpdater&) { document.setPageSize(QSizeF(150, -1)); });
        } else if (change == u"wider font") {
            both([](QTextDocument& document, PreviewUpdater&) {
                QFont font = document.defaultFont();
                font.setPixelSize(21);
                document.setDefaultFont(font);
            });
        }
        write(rows, styles);
        compareLayouts(ours, theirs);
    }

    // The row-by-row start of an update changes exactly the rows it names.
    void startsFromChangedRows_data() {
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<bool>("restyle");
        QTest::newRow("nothing") << QList<int>{} << false;
        QTest::newRow("nothing, new styles") << QList<int>{} << true;
        QTest::newRow("first and last") << QList<int>{0, 39} << false;
        QTest::newRow("scattered, one twice") << QList<int>{17, 3, 17, 25} << false;
        QTest::newRow("middle, new styles") << QList<int>{20} << true;
    }
    void startsFromChangedRows() {
        QFETCH(QList<int>, changed);
        QFETCH(bool, restyle);
        QTextDocument document;
        PreviewLayout::install(&document);
        prepare(document, 320);
        PreviewUpdater updater(&document);
        PreviewRows rows = sampleRows(40);
        updater.start(PreviewSnapshot{rows, sampleStyles()});
        QVERIFY(updater.step(-1));

        PreviewRowChanges changes{{}, sampleStyles()};
        if (restyle) changes.styles.insert(1, QStringLiteral("<w:rPr %1><w:i/></w:rPr>").arg(kDecl));
        for (const int row : changed) {
            const QString text = QStringLiteral("changed <-1->%1<-1-> %2").arg(row).arg(changes.rows.size());
            rows[row] = text;
            changes.rows.append({row, text});
        }
        QVERIFY(updater.start(changes));
        QCOMPARE(updater.rowCount(), rows.size());
        QVERIFY(updater.step(-1));
        QTextDocument expected;
        buildPreview(&expected, PreviewSnapshot{rows, changes.styles});
        QCOMPARE(renderRichText(document), renderRichText(expected));

        // Rows out of range start nothing.
        QVERIFY(!updater.start(PreviewRowChanges{{{40, QStringLiteral("x")}}, changes.styles}));
        QVERIFY(!updater.busy());
        updater.forget();
        QVERIFY(!updater.start(PreviewRowChanges{{}, changes.styles}));
    }
};

QTEST_MAIN(TestPreviewLayout)
#include "tst_preview_layout.moc"
