/*
 * Checks the text normaliser and its word counting, both against written-out results and against a
 * slow, plain second implementation kept in this unit. A text passes through three steps in a
 * fixed order: term marks are unwrapped, paired formatting tags are removed, and what remains is
 * read as HTML pieces whose text is joined. The table tests pin exact results, while the reference
 * tests compare whole outputs on long, broken or random markup, where writing the expected text by
 * hand would be impractical. A change to the rules therefore has to be made in the reference
 * functions as well as in the normaliser.
 */
#include "platform/pytext.h"
#include "stats/core/html_text.h"
#include "stats/core/text_normaliser.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace tess::stats;

namespace {

// The normaliser's rules read as plainly as possible, every search started afresh (quadratic on
// long cells): what the normaliser must give on any text.
namespace reference {

// The lazy match joins a begin mark to the nearest end mark after it, so an inner begin mark stays
// as text: "˹a˹b˺c˺" gives "a˹bc˺". The dot does not match a line feed, so both marks must stand
// on one line.
QString unwrapMarks(const QString& text) {
    static const QRegularExpression marks(QStringLiteral("\u02F9(.*?)\u02FA"));
    QString out = text;
    return out.replace(marks, QStringLiteral("\\1"));
}

// Tags pair by order, whatever their numbers: in "<-1->x<-2->y<-2->" the first two form a span and
// lose their tags, and the third, left without a partner, stays. The Unicode option makes \d
// accept digits of other scripts too.
QString removeTaggedSpanTags(const QString& text) {
    static const QRegularExpression span(QStringLiteral("<-\\d+->.*?<-\\d+->"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression tag(QStringLiteral("<-\\d+->"), QRegularExpression::UseUnicodePropertiesOption);
    QString out;
    qsizetype copied = 0;
    for (auto it = span.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the text between the previous span and this one unchanged, then the span itself
        // without its two tags. Moving the copied position to the span's end keeps a closing tag
        // from opening the next span.
        out += text.mid(copied, m.capturedStart() - copied) + m.captured().remove(tag);
        copied = m.capturedEnd();
    }
    return out + text.mid(copied);
}

// The five characters that separate parts inside a tag. This set is narrower than the white space
// trimmed from text, so a no-break space does not end a tag name.
bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool endsName(QChar c) { return isSpace(c) || c == u'/' || c == u'>'; }
// Text is dropped while an element with one of these names is open, at whatever depth. Names are
// compared in lower case, so callers must lower them first.
bool leavesOut(const QString& name) { return QStringList{"script", "style", "template", "rt", "rp"}.contains(name); }
// These elements have no content and must not join the list of open ones. If "br" did, the "</br>"
// in "<br><rt>x</br>y" would also close the rt and let "y" through.
bool isVoid(const QString& name) {
    return QStringList{"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                       "track", "wbr", "keygen", "frame", "basefont"}.contains(name);
}

// Where the start tag at s[lt] ends (the index of its ">"), or -1.
qsizetype startTagEnd(const QString& s, qsizetype lt, QString& name) {
    // The name runs up to white space, "/" or ">", so a second "<" does not end it: "<a<a x>" is
    // one tag with the name "a<a". The name is set even when the result is -1.
    qsizetype k = lt + 1;
    while (k < s.size() && !endsName(s[k])) ++k;
    name = s.mid(lt + 1, k - lt - 1).toLower();
    // A quote opens a value only after "=", with white space allowed between them; inside the
    // value ">" is plain text. In <a "x>y">z the quote follows no "=", so the tag ends at the
    // first ">" and the text is y">z.
    for (bool afterEquals = false; k < s.size() && s[k] != u'>'; ++k) {
        if (afterEquals && (s[k] == u'"' || s[k] == u'\'')) {
            // Jumps to the matching quote, and the loop's step then moves past it. A value whose
            // quote is missing makes the whole tag unfinished, even if a ">" follows.
            k = s.indexOf(s[k], k + 1);
            if (k < 0) return -1;
            afterEquals = false;
        } else {
            afterEquals = s[k] == u'=' || (isSpace(s[k]) && afterEquals);
        }
    }
    return k < s.size() ? k : -1;
}

// Cuts the text at each finished piece of markup. Markup that does not finish is not cut out: its
// "<" stays in the pending text and the search goes on from the next character.
QString htmlText(const QString& s) {
    QString out;
    QStringList open;
    qsizetype textStart = 0;
    // Adds the pending text up to the given index, unless an open element hides it. References are
    // decoded before trimming, so a space written as "&nbsp;" at the edge of a piece is trimmed as
    // well. Trimming each piece separately is why "Press <b>OK</b> now" becomes "PressOKnow".
    const auto flush = [&](qsizetype to) {
        const bool hidden = std::any_of(open.begin(), open.end(), leavesOut);
        if (to > textStart && !hidden) out += tess::py::strip(decodeCharacterReferences(s.mid(textStart, to - textStart)));
    };
    for (qsizetype lt = s.indexOf(u'<'); lt >= 0 && lt + 1 < s.size(); lt = s.indexOf(u'<', lt + 1)) {
        const QChar c = s[lt + 1];
        QString name;
        qsizetype end = -1;     // the index of the markup's last character
        qsizetype closes = -1;  // how many open elements an end tag leaves open
        if (isLetter(c)) {
            end = startTagEnd(s, lt, name);
        } else if (c == u'/' && lt + 2 < s.size() && isLetter(s[lt + 2])) {
            qsizetype k = lt + 2;
            while (k < s.size() && !endsName(s[k])) ++k;
            // The search starts after the name, so anything between the name and ">" is ignored,
            // quotes included.
            end = s.indexOf(u'>', k);
            // The last open element of that name is the one closed. With no such element the
            // result is -1: the end tag is still cut out, but the list stays as it is.
            closes = open.lastIndexOf(s.mid(lt + 2, k - lt - 2).toLower());
        } else if (s.mid(lt).startsWith(u"<!-->") || s.mid(lt).startsWith(u"<!--->")) {
            end = s.indexOf(u'>', lt);
        } else if (s.mid(lt).startsWith(u"<!--")) {
            end = s.indexOf(u"-->", lt + 4);
            // Moves from the first character of "-->" to its last, as the code below expects the
            // index of the final character.
            if (end >= 0) end += 2;
        } else if (s.mid(lt).startsWith(u"<![CDATA[")) {
            const qsizetype close = s.indexOf(u"]]>", lt + 9);
            if (close >= 0) {
                flush(lt);
                // Section text is trimmed but its references are not decoded, unlike the text that
                // goes through flush.
                if (!std::any_of(open.begin(), open.end(), leavesOut)) out += tess::py::strip(s.mid(lt + 9, close - lt - 9));
                textStart = close + 3;
                // Leaves the index on the last "]" or ">" of the section, so that the loop's own
                // step resumes just behind it. The code below is skipped because the text has
                // already been added here.
                lt = close + 2;
            }
            continue;
        } else if (c == u'/' || c == u'!' || c == u'?') {
            // Other declarations, instructions and stray closers run to the next ">", so "<!x<!y>"
            // is one piece. The size check covers a text that ends right after the two opening
            // characters.
            end = lt + 2 < s.size() ? s.indexOf(u'>', lt + 2) : -1;
        }
        if (end < 0) continue;
        // The text before the markup must be added before the list of open elements changes, since
        // it belongs to the elements open so far. In "<b><rt>x</b>y" the "x" is still hidden, and
        // "y" is not.
        flush(lt);
        textStart = end + 1;
        // Shortening the list to this length removes the closed element and whatever was opened
        // inside it.
        if (closes >= 0) open.resize(closes);
        if (isLetter(c) && s[end - 1] != u'/' && !isVoid(name)) {
            // The content of these two is not read as markup, so it is skipped up to its own end
            // tag in any letter case. The name does not join the open list, because that end tag
            // is consumed here.
            if (name == u"script" || name == u"style") {
                qsizetype k = s.indexOf(QStringLiteral("</") + name, end, Qt::CaseInsensitive);
                // Passes over longer names: in "<script>a</scripts>b</script >c" the search goes
                // on to the second end tag and only "c" is left.
                while (k >= 0 && k + 2 + name.size() < s.size() && !endsName(s[k + 2 + name.size()]))
                    k = s.indexOf(QStringLiteral("</") + name, k + 1, Qt::CaseInsensitive);
                const qsizetype gt = k < 0 ? -1 : s.indexOf(u'>', k + 2 + name.size());
                // Without a finished end tag the rest of the text belongs to the script or style
                // and is dropped.
                textStart = gt < 0 ? s.size() : gt + 1;
            } else {
                open.append(name);
            }
        }
        // The next search starts at textStart, so markup inside a skipped script or style is not
        // seen.
        lt = textStart - 1;
    }
    // The rest may hold unfinished markup, which is kept as text: "a <b" comes out unchanged.
    if (textStart < s.size()) flush(s.size());
    return out;
}

// Marks go first, while line feeds still stand where they were. In "˹a\n<b>c˺</b>" the line feed
// keeps the marks from pairing; reading the HTML first would trim it away and bring them together.
// An empty text is returned as it is, so a null one stays null.
QString preprocess(const QString& text) {
    if (text.isEmpty()) return text;
    return htmlText(removeTaggedSpanTags(unwrapMarks(text)));
}

}  // namespace reference

}  // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which fill the table for
// the slot of the same name.
class TestTextNormaliser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A word counts only if it is made of letters throughout, so "Hello, world!" has none, and a
    // sentence in Chinese without spaces or punctuation is one word.
    void normalises_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("words");
        const auto row = [](const char* name, const QString& text, const QString& expected, int words) {
            QTest::newRow(name) << text << expected << words;
        };
        // White space: the shared set of 29 code points, trimmed at both ends.
        row("empty", QString(), QString(), 0);
        row("blanks only", QStringLiteral("   "), QString(), 0);
        row("padded", QStringLiteral("  padded  "), QStringLiteral("padded"), 1);
        // The literals are split because "a" and "b" are hex digits and would otherwise be read as
        // part of the escape before them.
        row("separators U+001C..U+001F", QStringLiteral("\x1c" "a\x1d" "b\x1f"), QStringLiteral("a\x1d" "b"), 2);
        row("no-break space separates", QStringLiteral("one\u00A0two"), QStringLiteral("one\u00A0two"), 2);
        row("ideographic space", QStringLiteral("\u3000one\u2028two\u3000"), QStringLiteral("one\u2028two"), 2);
        // This character is neither white space nor a letter, so the text is one piece and that
        // piece is not a word.
        row("zero-width space joins", QStringLiteral("one\u200Btwo"), QStringLiteral("one\u200Btwo"), 0);
        // Letters and marks.
        row("punctuation attached", QStringLiteral("Hello, world!"), QStringLiteral("Hello, world!"), 0);
        row("two words", QStringLiteral("Hello world"), QStringLiteral("Hello world"), 2);
        row("no words", QStringLiteral("don't e-mail word, 123 x2 a_b"), QStringLiteral("don't e-mail word, 123 x2 a_b"), 0);
        row("letters of any script", QStringLiteral("Straße na\u00EFve 中文"), QStringLiteral("Straße na\u00EFve 中文"), 3);
        // The accent is a separate mark here, not a letter, so the word does not count, while the
        // row above with a single accented letter does.
        row("combining mark", QStringLiteral("nai\u0308ve"), QStringLiteral("nai\u0308ve"), 0);
        row("Devanagari vowel sign", QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940"),
            QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940"), 0);
        row("Chinese sentence", QStringLiteral("我们是朋友"), QStringLiteral("我们是朋友"), 1);
        row("Chinese full stop", QStringLiteral("我们是朋友。"), QStringLiteral("我们是朋友。"), 0);
        row("letter beyond the BMP", QStringLiteral("\U00020000\U00020001 x"), QStringLiteral("\U00020000\U00020001 x"), 2);
        row("symbol beyond the BMP", QStringLiteral("ab\U0001F600"), QStringLiteral("ab\U0001F600"), 0);
        // Term marks.
        row("term mark", QStringLiteral("The ˹cat˺ sat"), QStringLiteral("The cat sat"), 3);
        row("first closing mark", QStringLiteral("˹a˹b˺c˺"), QStringLiteral("a˹bc˺"), 0);
        row("mark pair across a line feed", QStringLiteral("˹a\nb˺"), QStringLiteral("˹a\nb˺"), 0);
        row("mark around nothing", QStringLiteral("˹˺"), QString(), 0);
        // Formatting tags.
        row("tagged run", QStringLiteral("Press <-3->OK<-3-> now"), QStringLiteral("Press OK now"), 3);
        row("two tagged runs", QStringLiteral("<-12->one<-12-> and <-5->two<-5->"), QStringLiteral("one and two"), 3);
        row("tags pair by order", QStringLiteral("<-1->x<-2->y<-2->"), QStringLiteral("xy<-2->"), 0);
        row("lone tag", QStringLiteral("abc <-1-> def"), QStringLiteral("abc <-1-> def"), 2);
        // A tag without a partner is ordinary text, so this cell counts as having content; the
        // pair around nothing two rows below does not.
        row("only a lone tag", QStringLiteral("<-7->"), QStringLiteral("<-7->"), 0);
        row("tagged span across a line feed", QStringLiteral("<-1->bold\nnext<-1->"), QStringLiteral("<-1->bold\nnext<-1->"), 0);
        row("tags around nothing", QStringLiteral("<-1-><-1->"), QString(), 0);
        row("tags around a term", QStringLiteral("<-1->˹term˺<-1->"), QStringLiteral("term"), 1);
        row("tag with other digits", QStringLiteral("<-\u0661->a<-\U0001D7CF->"), QStringLiteral("a"), 1);
        row("next tag on a later line", QStringLiteral("<-1->a\n<-2->b<-3->"), QStringLiteral("<-1->a\nb"), 1);
        // HTML pieces and references.
        row("lone less-than", QStringLiteral("a < b"), QStringLiteral("a < b"), 2);
        row("greater-than outside markup", QStringLiteral("a > b"), QStringLiteral("a > b"), 2);
        row("named reference", QStringLiteral("Tom &amp; Jerry"), QStringLiteral("Tom & Jerry"), 2);
        row("numeric references", QStringLiteral("&#72;&#x69; &#128512;"), QStringLiteral("Hi \U0001F600"), 1);
        row("reference without semicolon", QStringLiteral("&copy2026 &ampx"), QStringLiteral("©2026 &x"), 0);
        row("no reference", QStringLiteral("R&D &unknown; &"), QStringLiteral("R&D &unknown; &"), 0);
        row("two code points", QStringLiteral("&NotEqualTilde;"), QStringLiteral("\u2242\u0338"), 0);
        row("reference to a space is trimmed", QStringLiteral("&nbsp;x&#32;"), QStringLiteral("x"), 1);
        row("pieces run together", QStringLiteral("Press <b>OK</b> now"), QStringLiteral("PressOKnow"), 1);
        row("attributes", QStringLiteral("<a href=\"x>y\" title='q'>link</a> text"), QStringLiteral("linktext"), 1);
        row("line feeds inside a piece", QStringLiteral("<p>one\ntwo</p>"), QStringLiteral("one\ntwo"), 2);
        row("comment", QStringLiteral("<!-- note -->text"), QStringLiteral("text"), 1);
        row("declaration and instruction", QStringLiteral("<!DOCTYPE html><?xml x?>body"), QStringLiteral("body"), 1);
        row("unfinished tag at the end", QStringLiteral("a <b"), QStringLiteral("a <b"), 1);
        row("end tag closing nothing", QStringLiteral("x</i>y"), QStringLiteral("xy"), 1);
        // Elements whose text is left out.
        row("script", QStringLiteral("<script>x</script>y"), QStringLiteral("y"), 1);
        row("style holds no markup", QStringLiteral("<style>a<b>c</style>d"), QStringLiteral("d"), 1);
        row("script left open", QStringLiteral("a<script>if (a < b) x"), QStringLiteral("a"), 1);
        row("ruby annotations", QStringLiteral("<ruby>漢<rp>(</rp><rt>kan</rt></ruby>字"), QStringLiteral("漢字"), 1);
        row("nested in template", QStringLiteral("<template><b>x</b></template>y"), QStringLiteral("y"), 1);
        row("skipped element left open", QStringLiteral("a<rt>b"), QStringLiteral("a"), 1);
        row("self-closed skipped element", QStringLiteral("<rt/>a"), QStringLiteral("a"), 1);
        row("outer end tag closes the skipped one", QStringLiteral("<b><rt>x</b>y"), QStringLiteral("y"), 1);
    }

    void normalises() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(int, words);
        const QString normalised = preprocess(text);
        QCOMPARE(normalised, expected);
        QCOMPARE(wordCount(normalised), words);
        // A cell is a content segment exactly when something is left after normalising, even if it
        // holds no countable word.
        QCOMPARE(isContentSegment(normalised), !expected.isEmpty());
    }

    // Texts whose markup or marks never finish, or finish late, nest or sit side by side: the
    // normaliser reads them in one pass and must still give what the plain reading gives.
    void sameAsReference_data() {
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const QString& text) { QTest::newRow(name) << text; };
        row("unpaired less-than, repeated", QStringLiteral("a<b ").repeated(3000));
        row("less-than runs with no break", QStringLiteral("<a").repeated(2000) + QStringLiteral(" x>y"));
        row("unpaired begin marks", QStringLiteral("˹").repeated(5000));
        row("begin marks, then one end mark", QStringLiteral("˹a").repeated(2000) + QStringLiteral("˺b˺"));
        row("marks across line feeds", QStringLiteral("˹a\n˹b˺\n˺c˹"));
        row("nested marks", QStringLiteral("˹˹x˺˺ ˹a ˹b˺ c˺"));
        row("adjacent marks and tags", QStringLiteral("˹a˺˹b˺<-1->c<-2-><-3->d<-4->˹e˺"));
        row("tags inside marks", QStringLiteral("˹<-1->a<-1->˺ <-2->˹b<-2->˺"));
        row("tags and line breaks", QStringLiteral("<-1->a\n<-2->b<-3->\n<-4-><-5->c<-6->"));
        // The first tag never finishes, so it stays as text and the search finds the "<b>" inside
        // the value. The result is <a x="yz, with the space before "z" trimmed.
        row("unfinished quoted value", QStringLiteral("<a x=\"<b>y</b> z"));
        row("quoted values, many unfinished", QStringLiteral("<a x='").repeated(500) + QStringLiteral(">t"));
        row("quote not after equals", QStringLiteral("<a \"x>y\">z"));
        // "</b>" closes all three elements, so the later "</u>" and "</i>" close nothing and are
        // just cut out, giving "xyzw".
        row("nested elements, closed out of order", QStringLiteral("<b><i><u>x</b>y</u>z</i>w"));
        row("many open, closing other names", QStringLiteral("<a>").repeated(1000) + QStringLiteral("</b>").repeated(1000) + "x");
        row("end tags never finished", QStringLiteral("</a").repeated(1000) + QStringLiteral("x"));
        row("comments never finished", QStringLiteral("<!--").repeated(1000) + QStringLiteral("x->"));
        row("comment forms", QStringLiteral("a<!-->b<!--->c<!-- d -- e -->f<!---->g"));
        row("instructions never finished", QStringLiteral("<?x").repeated(1000));
        row("sections never finished", QStringLiteral("<![CDATA[a").repeated(500) + QStringLiteral("]]"));
        row("section inside a skipped element", QStringLiteral("<rt><![CDATA[ x ]]></rt><![CDATA[ y ]]>"));
        row("script not closed by a longer name", QStringLiteral("<script>a</scripts>b</script >c"));
        row("declarations and stray closers", QStringLiteral("<!x<!y>z</ >w</>v<?a>b>"));
        row("self-closing and void", QStringLiteral("<rt/>a<br>b<img src='<x>'>c</br>d"));
        // References are decoded after the markup has been cut out, so a decoded "<" does not
        // start a tag: "&lt;&#60;i&gt;" ends up as the text "<<i>".
        row("references around markup", QStringLiteral("&amp<b>&lt;&#60;i&gt;</b>&#x3C;&"));
        row("line breaks between pieces", QStringLiteral("a\n<b>\n b \n</b>\n\nc"));
        row("everything at the very end", QStringLiteral("x <"));
    }

    void sameAsReference() {
        QFETCH(QString, text);
        QCOMPARE(preprocess(text), reference::preprocess(text));
    }

    // Random texts built from the pieces that steer the reading.
    void randomTextsAgreeWithReference() {
        static const QStringList pieces = {
            "<", ">", "/", "=", "\"", "'", " ", "\n", "a", "B", "˹", "˺", "<-1->", "<-22->", "<b", "<b>", "</b>",
            "<i ", "</i", "<rt>", "</rt>", "<script>", "</script>", "<br>", "<!--", "-->", "<!", "<?", "<![CDATA[",
            "]]>", "&amp;", "&", "&#60", "x=", "/>"};
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(2718);
        for (int round = 0; round < 4000; ++round) {
            QString text;
            // Joins 1 to 39 pieces, as the upper bound is exclusive. Several pieces are incomplete
            // on purpose of the mix, so tags, values and references can also form across the
            // joins.
            for (int k = int(random.bounded(1, 40)); k > 0; --k) text += pieces.at(int(random.bounded(pieces.size())));
            const QString got = preprocess(text);
            const QString want = reference::preprocess(text);
            QVERIFY2(got == want, qPrintable(QStringLiteral("«%1» gives «%2», not «%3»").arg(text, got, want)));
        }
    }

    // Needs its own test because a null and an empty string compare equal in the table above.
    void nullStaysNull() { QVERIFY(preprocess(QString()).isNull()); }

    void wordTest_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("alpha");
        // An empty word has no character that fails the test, so the answer is true; wordCount
        // still gives 0 for a blank text.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("letters") << QStringLiteral("Ωmega") << true;
        QTest::newRow("modifier letter") << QStringLiteral("a\u02B0") << true;
        QTest::newRow("term mark") << QStringLiteral("˹a") << false;
        QTest::newRow("digit") << QStringLiteral("a1") << false;
        // This letter takes two UTF-16 units, so it passes only when they are read together as one
        // code point.
        QTest::newRow("letter beyond the BMP") << QStringLiteral("\U0001D400") << true;
        QTest::newRow("enclosing mark") << QStringLiteral("a\u20DD") << false;
    }

    void wordTest() {
        QFETCH(QString, word);
        QFETCH(bool, alpha);
        QCOMPARE(is_alpha_word(word), alpha);
    }

    // The placeholder rows of a new window, as the counters and the figures see them.
    void placeholderRows() {
        for (const char* side : {"source", "target"}) {
            const QString text = QStringLiteral("This is a %1 segment. You can find sample %1 files in the `sample_files` directory.")
                                     .arg(QLatin1String(side));
            QCOMPARE(preprocess(text), text);
            // Of the 15 words, "segment.", "`sample_files`" and "directory." hold other characters
            // than letters, which leaves 12.
            QCOMPARE(wordCount(preprocess(text)), 12);
        }
    }
};

// Runs without a GUI application, which suffices because these tests use only text functions.
QTEST_GUILESS_MAIN(TestTextNormaliser)
#include "tst_text_normaliser.moc"
