// The preview's own document layout against Qt's: the same document, laid out by both at the same
// width, must put every paragraph in the same place, report the same size and hit the same
// characters, after each kind of change the preview makes.

#include "support/core/rich_text_render.h"
#include "viewers/core/block_heights.h"
#include "viewers/core/preview_document.h"
#include "viewers/core/preview_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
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

// Runs the event loop until every paragraph is laid out, told by the layout's signal; the bound
// only catches a hang, never a slow build, and ends before QTest's own watchdog would. Once the
// test has failed, QSignalSpy::wait returns at once without running the event loop: waiting on
// would only spin.
bool settled(PreviewLayout& layout) {
    constexpr int kHangBoundMs = 240000;
    QSignalSpy done(&layout, &PreviewLayout::settled);
    QDeadlineTimer deadline(kHangBoundMs);
    while (layout.waitingBlocks() > 0) {
        if (deadline.hasExpired() || QTest::currentTestFailed()) return false;
        done.wait(100);
    }
    return true;
}

// The document as a text box paints it, with a selection from `from` to `to`.
QImage painted(QTextDocument& document, int from, int to) {
    const QSizeF size = document.documentLayout()->documentSize();
    QImage image(qCeil(size.width()) + 20, qCeil(size.height()) + 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(&document);
    selection.cursor.setPosition(from);
    selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
    selection.format.setBackground(Qt::darkBlue);
    selection.format.setForeground(Qt::white);
    context.selections.append(selection);
    context.clip = QRectF(QPointF(0, 0), QSizeF(image.size()));
    document.documentLayout()->draw(&painter, context);
    return image;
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
    QVERIFY(settled(*layout));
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
    // Lines are drawn where Qt draws them, and so are the selections over them.
    const int end = ours.characterCount() - 1;
    QCOMPARE(painted(ours, end / 5, end - end / 4), painted(theirs, end / 5, end - end / 4));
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
                                   "emptied", "narrower", "wider font", "narrower than a tab stop"})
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
        if (QTest::currentTestFailed()) return;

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
        } else if (change == u"narrower than a tab stop") {
            // Qt widens a line (and the document) that cannot hold its tab.
            rows[3] = QStringLiteral("a\tb\tc and words\tafter tabs");
            rows[8] = QStringLiteral("\t\t");
        } else if (change == u"wider font") {
            both([](QTextDocument& document, PreviewUpdater&) {
                QFont font = document.defaultFont();
                font.setPixelSize(21);
                document.setDefaultFont(font);
            });
        }
        write(rows, styles);
        if (change == u"narrower than a tab stop") {
            // Set after the text: Qt's own layout, still laying out lazily, may stop short when
            // the text changes meanwhile.
            both([](QTextDocument& document, PreviewUpdater&) { document.setPageSize(QSizeF(78, -1)); });
        }
        compareLayouts(ours, theirs);
    }

    // Replacing the whole text reaches the layout as "nothing removed, everything added", as does
    // a request to lay the same text out again; either way every paragraph must end up as Qt lays
    // it out.
    void followsTheWholeTextReplaced_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("paragraphs");
        for (const int paragraphs : {1, 40}) {
            for (const char* how : {"plain text, one paragraph changed", "html, one paragraph changed",
                                    "plain text unchanged", "relayout request", "same font again"})
                QTest::addRow("%s, %d paragraphs", how, paragraphs) << QString::fromLatin1(how) << paragraphs;
        }
    }
    void followsTheWholeTextReplaced() {
        QFETCH(QString, how);
        QFETCH(int, paragraphs);
        QTextDocument ours;
        QTextDocument theirs;
        PreviewLayout::install(&ours);
        QStringList texts;
        for (const std::optional<QString>& row : sampleRows(paragraphs)) texts.append(row.value_or(QString()).replace(u'\n', u' '));
        for (QTextDocument* document : {&ours, &theirs}) {
            prepare(*document, 320);
            document->setPlainText(texts.join(u'\n'));
        }
        compareLayouts(ours, theirs);
        if (QTest::currentTestFailed()) return;

        // The first paragraph, laid out already, becomes longer by a line or more.
        if (how.contains(u"changed"))
            texts[0] += QStringLiteral(" and now a good deal longer than before, long enough to wrap once more at least");
        auto* layout = qobject_cast<PreviewLayout*>(ours.documentLayout());
        for (QTextDocument* document : {&ours, &theirs}) {
            if (how == u"plain text, one paragraph changed" || how == u"plain text unchanged") {
                document->setPlainText(texts.join(u'\n'));
            } else if (how == u"html, one paragraph changed") {
                QStringList html;
                for (const QString& text : std::as_const(texts))
                    html.append(QStringLiteral("<p style=\"margin:0\">%1</p>").arg(text.toHtmlEscaped()));
                document->setHtml(html.join(QString()));
            } else if (how == u"relayout request") {
                document->setPageSize(document->pageSize());
            } else if (how == u"same font again") {
                document->setDefaultFont(document->defaultFont());
            }
        }
        // A request to lay the same text out again for the same setting costs nothing.
        if (how == u"relayout request" || how == u"same font again") QCOMPARE(layout->waitingBlocks(), 0);
        QCOMPARE(ours.firstBlock().text(), texts[0]);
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
