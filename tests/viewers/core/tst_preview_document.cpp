/*
 * Checks the path from tagged row text to a formatted document, first in its parts and then as a
 * whole. Row text is split into plain and tagged fragments, run properties in XML are read into
 * bold, italic and underline, and buildPreview joins the two through a map from tag number to XML.
 * The later tests drive PreviewUpdater, where start takes a snapshot and step is called until it
 * returns true. Its result is compared with a fresh build or a known rendering, so a partial
 * rewrite can't drift from a full one. Most tests are table driven: a _data slot fills the rows
 * that the slot of the same name fetches.
 */
#include "viewers/core/preview_document.h"
#include "viewers/core/run_format.h"
#include "support/core/rich_text_render.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace tess;
using namespace tess::viewers;

namespace {

const QString kDecl = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

// Declares the w prefix on the root element, since the fragment is parsed on its own. Passing both
// values to one arg call keeps a percent sign in the children from being taken as a placeholder.
QString rPr(const QString& children) { return QStringLiteral("<w:rPr %1>%2</w:rPr>").arg(kDecl, children); }

// Plain fragments as they are, tagged spans as {N:text} ({?:text} without a usable number).
QString describe(const QList<PreviewFragment>& fragments) {
    // Joining with a bar makes fragment borders visible: "a <-1->b<-1-> c" becomes "a |{1:b}| c".
    QStringList out;
    for (const PreviewFragment& p : fragments) {
        if (!p.tagged) out << p.text;
        else out << QStringLiteral("{%1:%2}").arg(p.style ? QString::number(*p.style) : QStringLiteral("?"), p.text);
    }
    return out.join(u'|');
}

using Rows = QList<std::optional<QString>>;

}  // namespace

// The test tables store and fetch column values through Qt's metatype system, which has to know
// this type.
Q_DECLARE_METATYPE(Rows)

class TestPreviewDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fragments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("Just words") << QStringLiteral("Just words");
        QTest::newRow("span between words") << QStringLiteral("a <-1->b<-1-> c") << QStringLiteral("a |{1:b}| c");
        QTest::newRow("span alone") << QStringLiteral("<-4->all<-4->") << QStringLiteral("{4:all}");
        // The opening tag sets the style. The closing tag only has to be a tag, so its 9 is
        // ignored.
        QTest::newRow("first number counts") << QStringLiteral("<-2->x<-9->") << QStringLiteral("{2:x}");
        // Tags pair from left to right whatever their numbers: 1 closes with the first 2, which
        // leaves the second 2 without a partner and so as plain text.
        QTest::newRow("pairs in order") << QStringLiteral("<-1->x<-2->y<-2->") << QStringLiteral("{1:x}|y<-2->");
        QTest::newRow("two spans") << QStringLiteral("<-1->a<-1-><-2->b<-2->") << QStringLiteral("{1:a}|{2:b}");
        QTest::newRow("lone tag stays") << QStringLiteral("abc <-1-> def") << QStringLiteral("abc <-1-> def");
        // A pair may not reach over a line feed, so both tags stay visible as text.
        QTest::newRow("span across a line feed") << QStringLiteral("<-1->bold\nnext<-1->")
                                                 << QStringLiteral("<-1->bold\nnext<-1->");
        // Tag 1 finds no partner on its own line and stays text. It must not use up tag 2, which
        // then pairs with 3.
        QTest::newRow("partner on the next line pairs on") << QStringLiteral("<-1->a\n<-2->b<-3->")
                                                           << QStringLiteral("<-1->a\n|{2:b}");
        // An empty span still gives a fragment, which also keeps x and y apart.
        QTest::newRow("empty span") << QStringLiteral("x<-1-><-1->y") << QStringLiteral("x|{1:}|y");
        QTest::newRow("term unwrapped") << QStringLiteral("The ˹cat˺ sat") << QStringLiteral("The cat sat");
        QTest::newRow("term in a span") << QStringLiteral("<-3->˹term˺<-3->") << QStringLiteral("{3:term}");
        QTest::newRow("unpaired term mark stays") << QStringLiteral("˹a\nb˺") << QStringLiteral("˹a\nb˺");
        // Digits of other scripts count by value, here Arabic-Indic 1 and 2 as 12. The closing
        // digit lies beyond U+FFFF and takes two UTF-16 units, so reading one unit at a time would
        // miss it.
        QTest::newRow("other decimal digits") << QStringLiteral("<-\u0661\u0662->a<-\U0001D7CF->")
                                              << QStringLiteral("{12:a}");
        // The number doesn't fit an int, but the tags still pair and vanish. The span is marked as
        // tagged and has no style.
        QTest::newRow("number past int") << QStringLiteral("<-99999999999->a<-1->") << QStringLiteral("{?:a}");
        QTest::newRow("not a tag") << QStringLiteral("<--> <-x-> a->b") << QStringLiteral("<--> <-x-> a->b");
    }
    void fragments() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(previewFragments(text)), expected);
    }

    void runFormat_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        const auto row = [](const char* name, const QString& xml, bool ok, bool b, bool i, bool u) {
            QTest::newRow(name) << xml << ok << b << i << u;
        };
        row("bold and italic", rPr("<w:b/><w:i/>"), true, true, true, false);
        row("underline single", rPr("<w:u w:val=\"single\"/>"), true, false, false, true);
        // The element alone switches underline on; only the value "none" in the row below switches
        // it off.
        row("underline without value", rPr("<w:u/>"), true, false, false, true);
        row("underline none", rPr("<w:u w:val=\"none\"/>"), true, false, false, false);
        row("bold off by 0", rPr("<w:b w:val=\"0\"/><w:i w:val=\"1\"/>"), true, false, true, false);
        row("bold off by false", rPr("<w:b w:val=\"false\"/>"), true, false, false, false);
        row("italic off", rPr("<w:i w:val=\"off\"/>"), true, false, false, false);
        row("bold on by true", rPr("<w:b w:val=\"true\"/>"), true, true, false, false);
        // The complex-script variants are separate properties and must not be taken for b and i.
        row("complex-script bold only", rPr("<w:bCs/><w:iCs/>"), true, false, false, false);
        row("bidirectional language", rPr("<w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>"), true, false, false, false);
        row("colour only", rPr("<w:color w:val=\"FF0000\"/><w:sz w:val=\"24\"/>"), true, false, false, false);
        row("underline colour without underline", rPr("<w:color w:val=\"0000FF\" w:themeColor=\"hyperlink\"/>"),
            true, false, false, false);
        // Elements and attributes are matched by namespace, not by the letter w. The "double"
        // value also shows that underline isn't tied to "single".
        row("other prefix, same namespace",
            QStringLiteral("<x:rPr xmlns:x=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                           "<x:b/><x:u x:val=\"double\"/></x:rPr>"),
            true, true, false, true);
        row("foreign namespace b", rPr("<o:b xmlns:o=\"urn:other\"/>"), true, false, false, false);
        // Only direct children of the root count. The inner rPr belongs to the change record, so
        // its bold is ignored.
        row("nested b is not the run's", rPr("<w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange>"), true, false, false,
            false);
        // The attribute has no prefix and so lies outside the w namespace. Its 0 is not seen, and
        // b without a value means bold.
        row("value in another namespace", rPr("<w:b val=\"0\"/>"), true, true, false, false);
        row("not well-formed", QStringLiteral("<w:rPr %1><w:b></w:rPr>").arg(kDecl), false, false, false, false);
        row("undeclared prefix", QStringLiteral("<w:rPr><w:b/></w:rPr>"), false, false, false, false);
        row("other root", QStringLiteral("<w:pPr %1><w:b/></w:pPr>").arg(kDecl), false, false, false, false);
        // The rPr after the declaration is readable, yet the text is refused as soon as it carries
        // a document type.
        row("document type", QStringLiteral("<!DOCTYPE w:rPr [<!ENTITY e \"x\">]>") + rPr("<w:b/>"), false, false,
            false, false);
        // Empty text is an error, not a format with everything off.
        row("empty text", QString(), false, false, false, false);
    }
    void runFormat() {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        const Result<RunFormat> read = readRunFormat(xml);
        QCOMPARE(read.ok(), ok);
        // A failed result holds no format to compare; the three flags in such rows are only
        // fillers.
        if (!ok) return;
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE(*read, (RunFormat{bold, italic, underline}));
    }

    // Expected text uses the notation of renderRichText: stars around bold, slashes around italic,
    // underscores around underline, and a line feed after each paragraph.
    void document_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, Rows rows, const QString& expected) {
            QTest::newRow(name) << rows << expected;
        };
        row("no rows", {}, QString());
        row("plain rows in order", {QStringLiteral("one"), QStringLiteral("two")}, QStringLiteral("one\ntwo\n"));
        // A row without an item still takes up an empty paragraph, so the rows after it keep their
        // place.
        row("row without an item", {QStringLiteral("a"), std::nullopt, QStringLiteral("c")},
            QStringLiteral("a\n\nc\n"));
        row("bold italic span", {QStringLiteral("Plain <-1->strong<-1-> plain")},
            QStringLiteral("Plain */strong/* plain\n"));
        // No style 77 is in the map. The tags are still removed and the text is left plain.
        row("unknown style", {QStringLiteral("a <-77->b<-77-> c")}, QStringLiteral("a b c\n"));
        row("style of the first tag", {QStringLiteral("<-3->u<-1->")}, QStringLiteral("_u_\n"));
        row("bold switched off", {QStringLiteral("<-2->x<-2->")}, QStringLiteral("x\n"));
        row("complex-script bold", {QStringLiteral("<-4->x<-4->")}, QStringLiteral("x\n"));
        // Style 5 can't be parsed. That costs the span its format, but neither its text nor the
        // rest of the build.
        row("unreadable style", {QStringLiteral("<-5->x<-5->")}, QStringLiteral("x\n"));
        row("lone tag visible", {QStringLiteral("a <-1-> b")}, QStringLiteral("a <-1-> b\n"));
        // One row becomes two paragraphs here, so row and paragraph numbers can differ.
        row("line feed starts a paragraph", {QStringLiteral("<-1->a\nb<-1->")}, QStringLiteral("<-1->a\nb<-1->\n"));
        row("term marks removed", {QStringLiteral("the ˹term˺")}, QStringLiteral("the term\n"));
        row("number past int", {QStringLiteral("<-99999999999->x<-1->")}, QStringLiteral("x\n"));
    }
    void document() {
        QFETCH(Rows, rows);
        QFETCH(QString, expected);
        // The numbers are those the tags in the table refer to. Number 5 is broken on purpose,
        // with no namespace declaration and no closing tag.
        const StyleMap styles{{1, rPr("<w:b/><w:i/>")},
                              {2, rPr("<w:b w:val=\"0\"/>")},
                              {3, rPr("<w:u w:val=\"single\"/>")},
                              {4, rPr("<w:bCs/><w:lang w:bidi=\"he-IL\"/>")},
                              {5, QStringLiteral("<w:rPr><w:b/>")}};
        QTextDocument doc;
        buildPreview(&doc, {rows, styles});
        QCOMPARE(test::renderRichText(doc), expected);
    }

    // An update rewrites only the rows between the unchanged ones at both ends, a slice at a
    // time, and leaves the document as a fresh build of the new rows would be.
    void updates_data() {
        QTest::addColumn<Rows>("before");
        QTest::addColumn<Rows>("after");
        QTest::addColumn<bool>("restyled");
        QTest::addColumn<int>("firstTouched");  // the first paragraph written or removed; -1: none
        const Rows abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        const auto row = [](const char* name, Rows before, Rows after, bool restyled, int first) {
            QTest::newRow(name) << before << after << restyled << first;
        };
        row("nothing changed", abc, abc, false, -1);
        row("middle edited", abc, {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")}, false, 1);
        row("last edited", abc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("<-1->C<-1->")}, false, 2);
        // The unchanged end is matched from the back: b and c stay, and only x is written, at
        // paragraph 1.
        row("row inserted", abc, {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c")},
            false, 1);
        row("row appended", abc, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
            false, 3);
        row("first removed", abc, {QStringLiteral("b"), QStringLiteral("c")}, false, 0);
        // The one remaining row may count as unchanged at the front or at the back, but not at
        // both. It is matched at the front, so removal starts at paragraph 1.
        row("repeated rows removed", {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("a")},
            {QStringLiteral("a")}, false, 1);
        row("item taken", abc, {QStringLiteral("a"), std::nullopt, QStringLiteral("c")}, false, 1);
        // Both rows show as an empty paragraph, but no item and an empty text are different
        // values, so the row counts as changed.
        row("empty text given an item", {std::nullopt}, {QString()}, false, 0);
        row("emptied", abc, {}, false, 0);
        row("filled", {}, abc, false, 0);
        // The position is counted in paragraphs, not rows: the first row fills paragraphs 0 and 1,
        // so the edited second row starts at 2.
        row("line feeds", {QStringLiteral("a\nb"), QStringLiteral("c")},
            {QStringLiteral("a\nb"), QStringLiteral("c\r\nd")},
            false, 2);
        // The rows are equal, but the map isn't, so writing starts again from the top.
        row("styles changed", {QStringLiteral("<-1->a<-1->"), QStringLiteral("b")},
            {QStringLiteral("<-1->a<-1->"), QStringLiteral("b")}, true, 0);
    }
    void updates() {
        QFETCH(Rows, before);
        QFETCH(Rows, after);
        QFETCH(bool, restyled);
        QFETCH(int, firstTouched);
        const StyleMap bold{{1, rPr("<w:b/>")}};
        const StyleMap italic{{1, rPr("<w:i/>")}};
        QTextDocument doc;
        doc.documentLayout();  // changes are announced only to a document with a layout
        PreviewUpdater updater(&doc);
        updater.start({before, bold});
        // A budget of -1 runs the update to its end in one call.
        updater.step(-1);
        // Connected after the first build, so only the second update is recorded. The smallest
        // position wins, whatever order the slices are written in.
        int first = -1;
        connect(&doc, &QTextDocument::contentsChange, this, [&](int from, int, int) {
            first = first < 0 ? from : std::min(first, from);
        });

        updater.start({after, restyled ? italic : bold});
        while (!updater.step(0)) QVERIFY(updater.busy());
        QVERIFY(!updater.busy());
        QTextDocument fresh;
        buildPreview(&fresh, {after, restyled ? italic : bold});
        QCOMPARE(test::renderRichText(doc), test::renderRichText(fresh));
        // The paragraphs before the first changed one are the same in both documents, so its
        // position in the fresh one is where the update should have begun. With nothing changed,
        // no signal may have come and first is still -1.
        QCOMPARE(first, firstTouched < 0 ? -1 : fresh.findBlockByNumber(firstTouched).position());
    }

    // With no time to spare, a large update takes several steps and still ends complete.
    void takesStepsWithoutBudget() {
        QTextDocument doc;
        PreviewUpdater updater(&doc);
        Rows rows;
        QString expected;
        for (int i = 0; i < 2000; ++i) {
            rows << QStringLiteral("row %1").arg(i);
            expected += QStringLiteral("row %1\n").arg(i);
        }
        updater.start({rows, {}});
        // The first step must return false, which proves that 2000 rows don't fit in one slice.
        // Without this check the loop below could pass without splitting the work.
        QVERIFY(!updater.step(0));
        while (!updater.step(0)) QVERIFY(updater.busy());
        QCOMPARE(test::renderRichText(doc), expected);
    }

    // A failed update leaves unknown content behind: the next one starts from an empty document.
    void forgetsAfterAFailure() {
        QTextDocument doc;
        PreviewUpdater updater(&doc);
        updater.start({{QStringLiteral("a"), QStringLiteral("b")}, {}});
        updater.step(0);
        updater.forget();
        doc.setPlainText(QStringLiteral("left over"));
        // The same rows are given again on purpose. An updater that still remembered them would
        // find nothing to change and leave "left over" in place.
        updater.start({{QStringLiteral("a"), QStringLiteral("b")}, {}});
        updater.step(-1);
        QCOMPARE(test::renderRichText(doc), QStringLiteral("a\nb\n"));
    }
};

QTEST_MAIN(TestPreviewDocument)
#include "tst_preview_document.moc"
