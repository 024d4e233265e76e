/*
 * Checks how a TBX termbase is turned into an ordered list of source and target pairs, and which
 * documents are refused. The two helpers build documents as strings: one makes a two-section
 * entry, the other wraps entries in a root element. Each test parses its own document, so no state
 * passes between tests and they can run in any order. Rows from a _data slot feed the slot of the
 * same name, which compares the pairs, error text, log lines or progress values.
 */
#include "lookup/core/tbx_termbase.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::lookup;

namespace {

// The arguments go in unescaped, so a row can put markup or a comment inside a term, but a bare &
// or < would make the document malformed. The source is in the first section, which is what makes
// it the source.
QByteArray entry(const QByteArray& source, const QByteArray& target) {
    return "<conceptEntry id=\"c\"><langSec xml:lang=\"en\"><termSec><term>" + source +
           "</term></termSec></langSec><langSec xml:lang=\"de\"><termSec><term>" + target +
           "</term></termSec></langSec></conceptEntry>";
}

// A root with another element name needs its own closing tag, or the row would fail as malformed
// XML instead of for the reason it tests.
QByteArray tbx(const QByteArray& entries, const QByteArray& root = "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" type=\"TBX-Min\">",
               const QByteArray& close = "</tbx>") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + root + "<text><body>" + entries + "</body></text>" + close;
}

}  // namespace

class TestTbxTermbase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressValues_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("3 entries") << 3 << QList<int>{0, 1, 2} << QList<int>{33, 66, 100};
        QTest::newRow("7 entries") << 7 << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<int>{14, 28, 42, 57, 71, 85, 100};
        // The values match (index + 1) / total * 100 worked out in double and cut to int. Index 28
        // of 100 gives 0.29 * 100 = 28.999..., so 28; multiplying first in integers would give 29
        // and break this row.
        QTest::newRow("100 entries") << 100 << QList<int>{28, 56, 57} << QList<int>{28, 56, 57};
        // Early entries of a long file may report 0: index 8 gives 0.9, cut to 0, and index 9 is
        // the first to reach 1.
        QTest::newRow("1000 entries") << 1000 << QList<int>{0, 8, 9} << QList<int>{0, 0, 1};
    }

    void progressValues() {
        QFETCH(int, total);
        QFETCH(QList<int>, indexes);
        QFETCH(QList<int>, expected);
        for (qsizetype k = 0; k < indexes.size(); ++k) QCOMPARE(entryProgress(indexes[k], total), expected[k]);
    }

    // Every entry advances the bar, also one without a pair.
    void progressPerEntry() {
        QList<int> seen;
        // The last entry has a blank target and the middle one no sections, so the first alone
        // supplies the pair without which parsing would fail.
        const auto r = parseTermbase(tbx(entry("a", "b") + "<conceptEntry/>" + entry("c", "")), [&](int p) { seen.append(p); });
        QVERIFY(r.ok());
        QCOMPARE(seen, (QList<int>{33, 66, 100}));
    }

    // Every row holds a usable pair, so only the root element can cause the refusal. The prefixed
    // row binds the accepted namespace and is still refused.
    void unsupported_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("prefixed only") << tbx(entry("a", "b"), "<t:tbx xmlns:t=\"urn:iso:std:iso:30042:ed-2\">", "</t:tbx>");
        QTest::newRow("other namespace") << tbx(entry("a", "b"), "<tbx xmlns=\"urn:iso:std:iso:30042:ed-1\">");
        QTest::newRow("no namespace") << tbx(entry("a", "b"), "<tbx>");
    }

    void unsupported() {
        QFETCH(QByteArray, document);
        const auto r = parseTermbase(document);
        QVERIFY(!r.ok());
        QCOMPARE(r.errorMessage(), TBX_UNSUPPORTED_TEXT);
    }

    void pairs_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QList<TermPair>>("expected");
        QTest::newRow("in file order") << entry("database", "Datenbank") + entry("file", "Datei")
                                       << QList<TermPair>{{"database", "Datenbank"}, {"file", "Datei"}};
        // One blank side drops the whole entry, whether it is the source or the target.
        QTest::newRow("trimmed, blank dropped") << entry("  file ", "\tDatei\n") + entry("   ", "leer") + entry("x", " ")
                                                << QList<TermPair>{{"file", "Datei"}};
        // A repeated source replaces the target in place: file stays ahead of disk but ends up
        // with Akte.
        QTest::newRow("later target wins, first place kept")
            << entry("file", "Datei") + entry("disk", "Platte") + entry("file", "Akte")
            << QList<TermPair>{{"file", "Akte"}, {"disk", "Platte"}};
        // The language codes play no part: German comes first here, so Datei becomes the source.
        QTest::newRow("sections by position, third ignored")
            << QByteArray("<conceptEntry><langSec xml:lang=\"de\"><termSec><term>Datei</term></termSec></langSec>"
                          "<langSec xml:lang=\"en\"><termSec><term>file</term></termSec></langSec>"
                          "<langSec xml:lang=\"fr\"><termSec><term>fichier</term></termSec></langSec></conceptEntry>")
            << QList<TermPair>{{"Datei", "file"}};
        // A term directly under langSec is skipped, while a termSec inside another element still
        // counts.
        QTest::newRow("first term of a section, only under termSec")
            << QByteArray("<conceptEntry><langSec><term>loose</term><termSec><term>one</term></termSec><termSec><term>two</term>"
                          "</termSec></langSec><langSec><x><termSec><term>eins</term></termSec></x></langSec></conceptEntry>")
            << QList<TermPair>{{"one", "eins"}};
        // The second entry is there because a document without any pair is an error, which would
        // hide what this row checks.
        QTest::newRow("single section yields nothing") << QByteArray("<conceptEntry><langSec><termSec><term>a</term></termSec>"
                                                                     "</langSec></conceptEntry>") + entry("b", "c")
                                                       << QList<TermPair>{{"b", "c"}};
        // Nested entries and sections are searched as descendant paths have it: every element counts
        // for each enclosing entry or section, in document order.
        QTest::newRow("nested entry lends its sections to the outer one")
            << QByteArray("<conceptEntry><langSec><termSec><term>outer</term></termSec></langSec>"
                          "<conceptEntry><langSec><termSec><term>inner</term></termSec></langSec>"
                          "<langSec><termSec><term>innen</term></termSec></langSec></conceptEntry></conceptEntry>")
            << QList<TermPair>{{"outer", "inner"}, {"inner", "innen"}};
        // All three entries find the same two sections and yield x with y; the repeated source
        // leaves one pair.
        QTest::newRow("entries nested three deep share the innermost sections")
            << "<conceptEntry><conceptEntry>" + entry("x", "y") + "</conceptEntry></conceptEntry>"
            << QList<TermPair>{{"x", "y"}};
        // In document order the outer entry's sections are the outer langSec, the one nested in
        // it, then the one with c. The first two both find a as their first term, and c is third,
        // so it is ignored.
        QTest::newRow("section takes the first term of a nested section")
            << QByteArray("<conceptEntry><langSec><langSec><termSec><term>a</term></termSec></langSec>"
                          "<termSec><term>b</term></termSec></langSec><langSec><termSec><term>c</term></termSec></langSec>"
                          "</conceptEntry>")
            << QList<TermPair>{{"a", "a"}};
        // The inner text still belongs to the term, giving thidden. If the inner langSec counted
        // as a section, it would come second and the target would be hidden instead of u.
        QTest::newRow("a term's own markup is not searched")
            << QByteArray("<conceptEntry><langSec><termSec><term>t<langSec><termSec><term>hidden</term></termSec></langSec></term>"
                          "</termSec></langSec><langSec><termSec><term>u</term></termSec></langSec></conceptEntry>")
            << QList<TermPair>{{"thidden", "u"}};
        // Text is joined across child elements and the comment adds nothing, but the space before
        // it stays.
        QTest::newRow("whole term text") << entry("data<hi>base</hi> <!-- note -->admin", "Daten<hi>bank</hi>verwaltung")
                                         << QList<TermPair>{{"database admin", "Datenbankverwaltung"}};
    }

    void pairs() {
        QFETCH(QByteArray, entries);
        QFETCH(QList<TermPair>, expected);
        const auto r = parseTermbase(tbx(entries));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        // The list comparison covers order as well as content, which the rows on file order and
        // repeated sources rely on.
        QCOMPARE(r->pairs(), expected);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("message");
        QTest::newRow("no entries") << tbx("") << TBX_NO_TERMS_TEXT;
        // Entries that give no pair end in the same message as a document with no entries.
        QTest::newRow("no entry with a pair") << tbx(entry("", "x") + "<conceptEntry/>") << TBX_NO_TERMS_TEXT;
        QTest::newRow("not well-formed") << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text>") << "line 1";
    }

    void failures() {
        QFETCH(QByteArray, document);
        QFETCH(QString, message);
        const auto r = parseTermbase(document);
        QVERIFY(!r.ok());
        // Only part of the message is compared, so the malformed row fixes the line number and not
        // the parser's wording.
        QVERIFY2(r.errorMessage().contains(message), qPrintable(r.errorMessage()));
    }

    void logsEveryPairTaken() {
        test::LogCapture log;
        QVERIFY(parseTermbase(tbx(entry("file", "Datei") + entry("x", ""))).ok());
        // The whole list is compared, so a log line for the dropped entry x would fail the test.
        QCOMPARE(log.messages(LogLevel::Info), QStringList{QStringLiteral("Extracted term: file -> Datei")});
    }

    // Far deeper than any call stack: read without recursion.
    void deepNesting() {
        const int depth = 200000;
        const QByteArray open = QByteArray("<x>").repeated(depth), close = QByteArray("</x>").repeated(depth);
        // The wrappers sit between the body and the entry, so this also shows that an entry need
        // not be a direct child of the body.
        const auto r = parseTermbase(tbx(open + entry("file", "Datei") + close));
        QVERIFY2(r.ok(), qPrintable(r.errorMessage()));
        QCOMPARE(r->value(QStringLiteral("file")), QStringLiteral("Datei"));
    }

    void readsFiles() {
        test::TempWorkdir wd;
        wd.writeFile(QStringLiteral("terms.tbx"), tbx(entry("file", "Datei")));
        // The file is read by its bare name, so this depends on the temporary folder being the
        // current one while wd lives.
        const auto r = readTermbase(QStringLiteral("terms.tbx"));
        QVERIFY(r.ok());
        QCOMPARE(r->value(QStringLiteral("file")), QStringLiteral("Datei"));
        QVERIFY(!readTermbase(QStringLiteral("missing.tbx")).ok());
    }
};

// Runs with a core application only, so a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestTbxTermbase)
#include "tst_tbx_termbase.moc"
