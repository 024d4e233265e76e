/*
 * Checks which terms of a termbase are kept for a table's segments, and that marking a whole
 * column equals marking its texts one at a time. Small cases state the expected result by hand.
 * The larger comparison runs the same input through a slow reference with one regular expression
 * per term, on fixed rows and on seeded random tables. The reference defines what is right there,
 * so changing its pattern changes what the indexed filter must do. The last tests go through a
 * database in a temporary folder.
 */
#include "app/core/database_manager.h"
#include "lookup/core/term_filter.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "table/core/table_text.h"
#include "table/core/term_marking.h"

#include <QtTest>

#include <random>

using namespace tess;
using namespace tess::lookup;

namespace {

// The filter as it was: one pattern per term, built here as it always was, searched in every
// segment piece by piece between formatting tags until it is found. The reference for the
// indexed filter.
QRegularExpression referencePattern(const QString& term) {
    // Example: a.b becomes \ba\x{2e}b\b, so the dot stands for itself. ASCII word characters go in
    // as they are and the rest as hexadecimal escapes, which leaves nothing in a term that could
    // act as pattern syntax.
    QString body;
    // Code points, not UTF-16 units: a letter beyond the BMP must become one escape, since escapes
    // for its two surrogates would not match it.
    for (const char32_t c : term.toUcs4()) {
        // Only U+0020 is widened to a run of white space; a tab in a term falls through to the
        // last branch and matches just a tab. Two blanks give two runs in a row, so such a term
        // needs at least two white-space characters in the text.
        if (c == U' ')
            body += QStringLiteral("[\\t\\n\\x{0B}\\f\\r\\x{1C}-\\x{1F} \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                   "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]+");
        else if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_')
            body += QChar(char16_t(c));
        else body += QStringLiteral("\\x{%1}").arg(uint(c), 0, 16);
    }
    // \b asks for a word character on exactly one side. For Inc. the closing \b comes after the
    // dot, so a word character must follow: Inc.x matches, Inc. at the end of the text does not.
    // The Unicode option lets letters and digits beyond ASCII count as word characters too.
    return QRegularExpression(QStringLiteral("\\b") + body + QStringLiteral("\\b"),
                              QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
}

// Each piece is searched as a text of its own, so no match can span a tag, and a cut counts for \b
// as the end of the text. In <-12->x 1<-2-> the tags cover 0 to 6 and 9 to 14, which leaves x 1
// between two empty pieces.
bool referenceContains(const QRegularExpression& pattern, const QString& segment) {
    qsizetype at = 0;
    QList<QStringView> pieces;
    for (const table::TextSpan& tag : table::formattingTags(segment)) {
        // Relies on tags in ascending order without overlap; otherwise the length would be
        // negative and mid would not give the text between two tags.
        pieces.append(QStringView(segment).mid(at, tag.start - at));
        at = tag.end();
    }
    pieces.append(QStringView(segment).mid(at));
    for (const QStringView piece : pieces)
        if (!piece.isEmpty() && pattern.match(piece).hasMatch()) return true;
    return false;
}

TermMap referenceFilter(const TermMap& terms, const QStringList& segments) {
    TermMap kept;
    for (const TermPair& pair : terms.pairs()) {
        const QRegularExpression pattern = referencePattern(pair.source);
        for (const QString& segment : segments)
            if (referenceContains(pattern, segment)) {
                kept.insert(pair.source, pair.target);
                break;
            }
    }
    return kept;
}

// Pieces that trip a word index: case partners beyond ASCII (Kelvin sign, long s, final sigma,
// sharp s, dotted and dotless i, title-case digraphs, Cherokee, Deseret beyond the BMP), the
// ypogegrammeni that is a case partner of a letter without being one, combining marks, other
// digits, "_", characters special in patterns, white space inside and outside the pattern's set,
// formatting tags and term marks.
const QStringList kWords{
    "data", "Data", "DATA", "base", "database", "dat", "ab", "a", "b", "x", "the", "The",
    "kelvin", "\u212Aelvin", "KELVIN", "su", "\u017Fu", "SU", "stra\u00DFe", "STRA\u1E9EE", "strasse",
    "\u03C3\u03BF\u03C6\u03AF\u03B1", "\u03A3\u039F\u03A6\u038A\u0391", "\u03C3\u03BF\u03C6\u03AF\u03C2",
    "\u0130stanbul", "istanbul", "\u0131stanbul", "ISTANBUL", "\u01C5ungla", "\u01C4UNGLA", "\u01C6ungla",
    "\u13A0\u13A1", "\uAB70\uAB71", "\U00010400\U00010401", "\U00010428\U00010429",
    "\u03B9\u03BF", "\u0345\u03BF", "\u0399\u039F", "\u1FBE\u03BF", "a\u0345", "\u0345",
    "cafe\u0301", "caf\u00E9", "\u0663\u0664", "34", "the_x", "_", "x_", "\u2160", "\u2170",
    "\u24B6b", "\u24D0b", "Inc.", "a.b", "axb", "(x)", "a+b", "c++", "$x", "[y]", "\\z", "?", "-", "--", ".",
    "\u00E9t\u00E9", "\u00C9T\u00C9", "\u4E2D\u6587", "\u0928\u092E\u0938\u094D\u0924\u0947",
    "\u02F9", "\u02FA", "\u02F9x\u02FA", "<-1->", "<-12->", "<-\u0663->", "<-", "->", "1", "12"};
const QStringList kGaps{" ", " ", " ", "  ", "\t", "\n", "\r\n", "\u00A0", "\u2003", "\u3000", "\u180E", "\x1C",
                        "\u200B", "", ", ", ". ", "<-1->", "<-2-> ", "\u02F9", "\u02FA", "-", "_"};

// A table of `rows` segments and a termbase of `terms` terms drawn from the same pieces: many
// terms are found, some only in another case or spacing, some only as part of a longer word,
// across two segments or across a tag.
struct Table {
    QStringList segments;
    TermMap terms;
};

// The output of mt19937 for a seed is fixed, so a failing random row comes up again on the next
// run. Terms and segments are drawn independently; matches come from the small set of pieces they
// share.
Table randomTable(std::uint32_t seed, int rows, int termCount) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](const QStringList& from) { return from[int(rng() % from.size())]; };
    const auto space = [&rng, &pick] {
        const int r = int(rng() % 10);
        return r < 6 ? QStringLiteral(" ") : r < 7 ? QStringLiteral("  ") : pick(kGaps);
    };
    Table t;
    for (int r = 0; r < rows; ++r) {
        QString s;
        const int words = 1 + int(rng() % 12);
        for (int w = 0; w < words; ++w) s += (w ? space() : (rng() % 4 ? QString() : pick(kGaps))) + pick(kWords);
        if (rng() % 4 == 0) s += pick(kGaps);
        t.segments.append(s);
    }
    for (int i = 0; i < termCount; ++i) {
        QString term;
        const int words = 1 + int(rng() % 3);
        for (int w = 0; w < words; ++w) term += (w ? (rng() % 8 ? QStringLiteral(" ") : pick(kGaps)) : QString()) + pick(kWords);
        // Four of the twelve values change the term, the other eight leave it as drawn. Added
        // blanks matter because the word boundary then lies outside them: a term with a leading
        // blank needs a word character before that blank in the text.
        switch (rng() % 12) {
        case 0: term = QStringLiteral(" ") + term; break;
        case 1: term += QStringLiteral(" "); break;
        case 2: term = term.toUpper(); break;
        // The term is not empty here, as no entry of kWords is, so the modulo is defined and the
        // prefix has at least one unit: with 8 units and a remainder of 3, database becomes data.
        // The cut may fall between two surrogates.
        case 3: term = term.left(1 + int(rng() % term.size())); break;  // a prefix, perhaps a cut one
        default: break;
        }
        t.terms.insert(term, QStringLiteral("T%1").arg(i));
    }
    return t;
}

}  // namespace

class TestTermFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Results are written out by hand here, so these rows hold without the reference pattern.
    void matching_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<bool>("kept");
        QTest::newRow("case ignored") << "database" << QStringList{"A DATABASE"} << true;
        QTest::newRow("whole words") << "base" << QStringList{"database"} << false;
        QTest::newRow("blank matches a run") << "data base" << QStringList{"data   base"} << true;
        QTest::newRow("blank matches a line break") << "data base" << QStringList{"data\nbase"} << true;
        QTest::newRow("never across two segments") << "data base" << QStringList{"the data", "base camp"} << false;
        QTest::newRow("special characters literal") << "a.b" << QStringList{"axb"} << false;
        QTest::newRow("non-word end before a word character") << "Inc." << QStringList{"Inc.x"} << true;
        QTest::newRow("non-word end before a blank") << "Inc." << QStringList{"Inc. and"} << false;
        QTest::newRow("non-word end at the end") << "Inc." << QStringList{"Acme Inc."} << false;
        QTest::newRow("between tags") << "Datenbank" << QStringList{"<-1->Datenbank<-1->"} << true;
        QTest::newRow("never inside a tag") << "1" << QStringList{"<-1->Save<-1->"} << false;
        QTest::newRow("in a later segment") << "file" << QStringList{"nothing", "the file"} << true;
    }

    void matching() {
        QFETCH(QString, term);
        QFETCH(QStringList, segments);
        QFETCH(bool, kept);
        TermMap terms;
        terms.insert(term, QStringLiteral("x"));
        QCOMPARE(filterTermsBySegments(terms, segments).contains(term), kept);
    }

    // The indexed filter keeps exactly the terms that one pattern per term keeps, in the same
    // order, and the marking of a whole column gives every text the marks that marking it alone
    // with every term gives.
    void sameAsOnePatternPerTerm_data() {
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QStringList>("terms");
        const auto row = [](const char* name, const QStringList& segments, const QStringList& terms) {
            QTest::newRow(name) << segments << terms;
        };
        row("no terms", {"data"}, {});
        row("no rows", {}, {"data"});
        row("empty rows", {"", ""}, {"data", "", " "});
        row("case ignored", {"A DATABASE", "Database"}, {"database", "dataBASE"});
        row("whole words", {"database"}, {"base", "data", "database"});
        // The term with two blanks is kept through the first segment alone: three blanks can be
        // shared out between two runs, one line break cannot.
        row("blank matches a run, a line break", {"data   base", "data\nbase"}, {"data base", "data  base"});
        // Only the second segment holds the first term. The second term wants a tab and then more
        // white space, which neither segment has.
        row("tab in a term matches itself", {"data base", "data\tbase"}, {"data\tbase", "data\t base"});
        row("two words over two segments", {"the data", "base camp"}, {"data base", "the data", "base camp"});
        row("special characters", {"axb", "a+b c++ (x) $x [y] \\z ?"}, {"a.b", "a+b", "c++", "(x)", "$x", "[y]", "\\z", "?"});
        row("non-word ends", {"Inc.x", "Inc. and", "Acme Inc."}, {"Inc.", ".x", "Acme Inc", "Acme Inc."});
        row("formatting tags", {"<-1->Datenbank<-1->", "<-12->x 1<-2->"}, {"Datenbank", "1", "12", "<-1->", "-", "x 1"});
        // Term marks are no word characters, so data is found between them, while data base is
        // not, as the closing mark stands where white space is needed.
        row("term marks", {"\u02F9data\u02FA base", "\u02F9x\u02FA"}, {"data", "data base", "\u02F9x", "x\u02FA", "\u02F9"});
        row("once, in the input order", {"file save file"}, {"save", "zebra", "file", "Save"});
        row("prefixes and overlaps", {"new york city", "data base camp"},
            {"new york", "york city", "new", "new york city", "base camp", "data base", "data", "dat"});
        row("case partners beyond ASCII", {"\u212Aelvin \u017Fu stra\u1E9EE \u03C3\u03BF\u03C6\u03AF\u03C2 \u01C5ungla \uAB70 \U00010428"},
            {"kelvin", "SU", "stra\u00DFe", "strasse", "\u03A3\u039F\u03A6\u038A\u03A3", "\u01C4UNGLA", "\u13A0", "\U00010400", "\u0130", "\u0131"});
        row("ypogegrammeni", {"\u0345\u03BF a\u0345 \u1FBE\u03BF", "x\u0345y"},
            {"\u03B9\u03BF", "\u0399\u039F", "\u0345\u03BF", "a", "a\u0399", "o", "\u03BF", "x", "y", "\u03B9y"});
        // The string is split after \x1C because a hexadecimal escape takes in every hexadecimal
        // digit that follows, and b is one.
        row("white space outside the set", {"a\u180Eb a\u200Bb", "a\u2003b a\x1C" "b"}, {"a b", "a\u180Eb", "b a"});
        row("digits and underscores", {"\u0663\u0664 the_x x_ _"}, {"\u0663\u0664", "34", "x", "the", "_", "x_"});
        for (const auto& [seed, rows, terms] : {std::tuple{1u, 40, 300}, {2u, 200, 600}, {3u, 5, 400}, {4u, 400, 200},
                                                {5u, 60, 1000}, {6u, 1, 300}}) {
            const Table t = randomTable(seed, rows, terms);
            QTest::addRow("random table %u: %d rows, %d terms", seed, rows, terms) << t.segments << t.terms.sources();
        }
    }

    void sameAsOnePatternPerTerm() {
        QFETCH(QStringList, segments);
        QFETCH(QStringList, terms);
        TermMap map;
        // The index as target shows in the comparison of pairs whether a kept term still has its
        // own target.
        for (qsizetype i = 0; i < terms.size(); ++i) map.insert(terms[i], QString::number(i));
        const TermMap expected = referenceFilter(map, segments);
        QCOMPARE(filterTermsBySegments(map, segments).pairs(), expected.pairs());

        const TermMarker marker(terms);
        QStringList oneByOne;
        for (const QString& s : segments) oneByOne << marker.mark(s);
        QCOMPARE(marker.markAll(segments), oneByOne);
        // As the import marks: the kept terms alone.
        const TermMarker kept(expected.sources());
        oneByOne.clear();
        for (const QString& s : segments) oneByOne << kept.mark(s);
        QCOMPARE(kept.markAll(segments), oneByOne);
    }

    void keepsOrderAndTargets() {
        test::LogCapture log;
        TermMap terms;
        terms.insert(QStringLiteral("save"), QStringLiteral("speichern"));
        terms.insert(QStringLiteral("zebra"), QStringLiteral("Zebra"));
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        // Save differs in case from the term and occurs twice, and file is in both segments; still
        // each is kept and logged once, in the termbase's spelling.
        const TermMap kept = filterTermsBySegments(terms, {QStringLiteral("Save the file, save it"), QStringLiteral("file")});
        QCOMPARE(kept.pairs(), (QList<TermPair>{{"save", "speichern"}, {"file", "Datei"}}));
        QCOMPARE(log.messages(LogLevel::Info), (QStringList{QStringLiteral("Term matched: save"), QStringLiteral("Term matched: file")}));
    }

    void readsTheWorkingDatabase() {
        test::TempWorkdir wd;
        test::LogCapture log;
        {
            auto db = DatabaseManager::open(WORKING_DB);
            QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
            QVERIFY(db->execute(QStringLiteral("INSERT INTO data VALUES ('Open the file', ''), ('Save', NULL)")).ok());
        }
        TermMap terms;
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        terms.insert(QStringLiteral("disk"), QStringLiteral("Platte"));
        const auto kept = filter_terms(terms, WORKING_DB);
        QVERIFY(kept.ok());
        QCOMPARE(kept->pairs(), (QList<TermPair>{{"file", "Datei"}}));
        // The message joins the sources with one blank, and the dict shows the terms handed in,
        // disk included, not the ones kept.
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Source sentences: Open the file Save")));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Extracted term dict: {'file': 'Datei', 'disk': 'Platte'}")));
    }

    // A table without rows is a normal result with no terms, unlike a missing table, which fails.
    void emptyTableKeepsNothing() {
        test::TempWorkdir wd;
        auto db = DatabaseManager::open(WORKING_DB);
        QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
        TermMap terms;
        terms.insert(QStringLiteral("file"), QStringLiteral("Datei"));
        const auto kept = filter_terms(terms, WORKING_DB);
        QVERIFY(kept.ok());
        QVERIFY(kept->isEmpty());
    }

    // Reported to the caller, not swallowed.
    void unreadableDatabaseFails() {
        test::TempWorkdir wd;
        test::LogCapture log;
        // Even without terms the table has to be read: returning early for an empty map would hide
        // the failure.
        const auto kept = filter_terms(TermMap(), WORKING_DB);  // no table `data`
        QVERIFY(!kept.ok());
        QVERIFY(kept.errorMessage().contains(QStringLiteral("data")));
        QVERIFY(log.containsPrefix(LogLevel::Error, QStringLiteral("Error filtering terms: ")));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestTermFilter)
#include "tst_term_filter.moc"
