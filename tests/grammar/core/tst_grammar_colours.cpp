// The error-type colour map, the highlighter's span rule and what it colours in a document.

#include "grammar/core/grammar_colours.h"

#include "support/core/log_capture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace tess;
using namespace tess::grammar;

namespace {

// Builds one edit as it would stand in a reply. The sentence starts at 0, so start and end count
// from the beginning of the checked text. With a null type the key is left out altogether, which
// is the case missingTypeIsOther needs.
Json edit(qint64 start, qint64 end, const char* type = nullptr) {
    Json e = Json::object();
    e["sentence_start"] = 0;
    e["start"] = start;
    e["end"] = end;
    e["sentence"] = "";
    if (type) e["general_error_type"] = type;
    return e;
}

// Letters need no JSON escaping, so a plain text search finds the key in a logged edit if it was
// not masked.
const QString kKey = QStringLiteral("LETTERSONLYKEY");

// Runs the list through the real reply parser, so the tests use edits in the form the highlighter
// receives. The result is dereferenced at once, so the list must be one that parses.
QList<GrammarEdit> edits(const Json& list) {
    Json reply = Json::object();
    reply["edits"] = list;
    return *editsFromReply(reply, kKey);
}

// The colour the highlighter gives each position of the document ("" for none).
QStringList colours(const QTextDocument& doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A block's length counts its separator; without the minus one each line would show an
        // extra position.
        QStringList perChar(b.length() - 1);
        // Syntax highlighting puts its formats in the block's layout and leaves the document's own
        // character formats alone, so the layout is the place to read.
        for (const auto& range : b.layout()->formats()) {
            if (!range.format.hasProperty(QTextFormat::ForegroundBrush)) continue;
            // A span may take in the separator, so the range is cut at the last character. Where
            // ranges overlap, the later one overwrites the earlier.
            for (int i = range.start; i < range.start + range.length && i < perChar.size(); ++i)
                perChar[i] = range.format.foreground().color().name().toUpper();
        }
        out.append(perChar.join(QLatin1Char('|')));
    }
    return out;
}

}  // namespace

class TestGrammarColours : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void colourMap_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("colour");  // empty: no colour set
        QTest::newRow("Grammar") << "Grammar" << "#00947B";
        QTest::newRow("Spelling") << "Spelling" << "#DE5246";
        QTest::newRow("Punctuation") << "Punctuation" << "#FFA500";
        QTest::newRow("Fluency/Style") << "Fluency/Style" << "#00947B";
        QTest::newRow("Other") << "Other" << "#00947B";
        QTest::newRow("unknown type") << "Capitalisation" << "";
        QTest::newRow("case matters") << "spelling" << "";
    }
    void colourMap() {
        QFETCH(QString, type);
        QFETCH(QString, colour);
        const auto map = get_error_format_map();
        // The count catches an added entry that the rows above do not name.
        QCOMPARE(map.entries.size(), 5);
        const QTextCharFormat f = map.formatFor(type);
        if (colour.isEmpty()) {
            // An unknown type gives a format with no properties at all, so applying it changes
            // nothing in the text.
            QVERIFY(f.properties().isEmpty());
        } else {
            QCOMPARE(f.foreground().color().name().toUpper(), colour);
            QCOMPARE(f.properties().size(), 1);  // the foreground alone
        }
    }

    void missingTypeIsOther() {
        const auto list = edits(Json::array({edit(0, 1)}));
        const auto spans = colouredSpans(list, QStringLiteral("ab"), get_error_format_map());
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].format.foreground().color().name().toUpper(), QStringLiteral("#00947B"));
    }

    void spanRule_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("localStart");  // -1: skipped
        QTest::addColumn<int>("length");
        // A block at position 10 whose text has 5 characters (length 6 with its separator).
        QTest::newRow("inside") << 11 << 13 << 1 << 2;
        QTest::newRow("ends at the end of the text") << 12 << 15 << 2 << 3;
        QTest::newRow("ends on the separator") << 12 << 16 << 2 << 4;
        QTest::newRow("reaches the next block") << 12 << 17 << -1 << 0;
        QTest::newRow("starts in the block before") << 9 << 12 << -1 << 0;
        // An empty span inside the block is returned with length 0, not skipped; only the bounds
        // decide whether there is a result.
        QTest::newRow("empty span") << 12 << 12 << 2 << 0;
    }
    void spanRule() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, localStart);
        QFETCH(int, length);
        // The block covers 10 up to 16, so an end of 16 still fits and gives 16 - 12 = 4, while 17
        // does not.
        const auto local = spanWithinBlock({start, end}, 10, 6);
        if (localStart < 0) {
            QVERIFY(!local);
        } else {
            QVERIFY(local);
            QCOMPARE(local->first, localStart);
            QCOMPARE(local->second, length);
        }
    }

    // Edits count code points but the document counts UTF-16 units, and the emoji takes two. "cd"
    // at 3 to 5 therefore lands on units 4 to 6, and everything after the emoji moves by one.
    void highlighterColoursWholeSpansPerBlock() {
        // "ab😀cd\nefgh": code points a0 b1 😀2 c3 d4 \n5 e6 f7 g8 h9
        QTextDocument doc(QStringLiteral("ab") + QString::fromUtf8("\U0001F600") + QStringLiteral("cd\nefgh"));
        auto* h = new GrammarHighlighter(&doc, get_error_format_map());
        // The first line has six units, hence five bars when nothing is coloured; the second has
        // four, hence three.
        QCOMPARE(colours(doc), (QStringList{QStringLiteral("|||||"), QStringLiteral("|||")}));  // nothing before set_errors
        h->set_errors(edits(Json::array({edit(3, 5, "Spelling"),      // "cd", after the emoji
                                         edit(4, 7, "Grammar"),       // crosses the line break: skipped
                                         edit(6, 8, "Punctuation"),   // "ef"
                                         edit(7, 9, "Spelling"),      // "fg": overlaps, later wins
                                         edit(8, 8, "Spelling"),      // empty: nothing
                                         edit(9, 12, "Spelling")})),  // past the end: left out
                      doc.toPlainText());
        const QString S = QStringLiteral("#DE5246"), P = QStringLiteral("#FFA500");
        // "e" keeps the punctuation colour, "f" is taken over by the later spelling edit, "g" has
        // spelling alone and "h" has none. The colours are read with no event loop in between, so
        // set_errors must have applied them by the time it returns.
        QCOMPARE(colours(doc), (QStringList{QStringList{{}, {}, {}, {}, S, S}.join(QLatin1Char('|')),
                                            QStringList{P, S, S, {}}.join(QLatin1Char('|'))}));
        // An empty list must clear the colours of the previous call.
        h->set_errors({}, doc.toPlainText());
        QCOMPARE(colours(doc), (QStringList{QStringLiteral("|||||"), QStringLiteral("|||")}));
    }

    // An edit echoing the key is logged with the key masked where it is coloured, and by its
    // number alone where it is left out.
    void logLinesHoldNoKey() {
        Json echoing = edit(0, 2, "Spelling");
        echoing["replacement"] = kKey.toStdString();
        // The key also sits inside an array, so masking has to reach nested values as well as
        // plain string fields.
        echoing["echo"] = Json::array({kKey.toStdString()});
        // Copied after the key was added, so the edit that is left out echoes it too.
        Json outside = echoing;
        outside["end"] = 99;
        QTextDocument doc(QStringLiteral("abcd"));
        // Capture starts before the edits are parsed, so lines logged during parsing are checked
        // as well.
        test::LogCapture log;
        auto* h = new GrammarHighlighter(&doc, get_error_format_map());
        h->set_errors(edits(Json::array({echoing, outside})), doc.toPlainText());
        // Edits are numbered from 1 in the log: the second one ends at 99 in a text of four
        // characters.
        QVERIFY(log.contains(LogLevel::Warning, QStringLiteral("Edit outside the checked text, not coloured: edit 2")));
        QStringList highlighted;
        for (const QString& m : log.messages(LogLevel::Error))
            if (m.startsWith(QStringLiteral("Error highlighted: "))) highlighted << m;
        // Only the coloured edit may give this line.
        QCOMPARE(highlighted.size(), 1);
        QVERIFY2(highlighted.first().contains(QStringLiteral("\"replacement\":\"***\"")), qPrintable(highlighted.first()));
        // Goes through the captured messages without naming a level, so a leak in some other line
        // fails the test too.
        for (const QString& m : log.messages()) QVERIFY2(!m.contains(kKey), qPrintable(m));
    }
};

QTEST_MAIN(TestGrammarColours)
#include "tst_grammar_colours.moc"
