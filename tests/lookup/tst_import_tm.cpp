/*
 * Drives a translation memory import through a real main window and compares the grid, the row
 * indicators, the stored rows, the messages and the log with what is expected. Most tests follow
 * one path: seed the table, write a TMX file into the work folder, queue the answers for the file
 * dialog and the progress dialog, then call the import, which returns once it is finished. The
 * window, the queued answers and the log are shared by the whole run, so init() seeds and clears
 * them and cleanup() checks that no queued answer is left over. Small builders above the class
 * make the TMX text and the dialog behaviour.
 */
#include "app/core/database_manager.h"
#include "lookup/import_tm.h"
#include "mainwindow/main_window.h"
#include "platform/similarity.h"
#include "table/similarity_bar.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/core/clean_text.h"
#include "table/progress_bar_thread.h"
#include "table/table_mirror.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Rows = QList<TextRow>;
using Units = QList<QPair<QString, QString>>;
using Indicators = QList<int>;  // -1: the row kept its earlier, unstyled indicator

// QTest::addColumn and QFETCH carry their values in QVariant, which has to know the type. The
// alias also keeps template commas out of the macros, where the preprocessor would split the
// argument.
Q_DECLARE_METATYPE(Rows)

namespace {

// These two characters wrap a term inside a cell. Matching has to see through them, so tests put
// them into sources, targets and units.
const QString B = QStringLiteral("\u02F9");
const QString E = QStringLiteral("\u02FA");
const QString kLegend = QStringLiteral(
    "100%: Exact match found, translation is provided.\n\nLess than 100%: Partial match found, translation is not provided.");

// Test texts contain tags such as <-1->, whose angle brackets would otherwise end up as XML markup
// and make the memory unreadable.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// A TMX 1.4 memory with one unit per pair, English source first.
QByteArray memory(const Units& units) {
    QString body;
    // Both texts go through one arg() call, which fills the two places at once. With two chained
    // calls a %2 inside a source text would be replaced as well.
    for (const auto& [source, target] : units)
        body += QStringLiteral("<tu><tuv xml:lang=\"en\"><seg>%1</seg></tuv><tuv xml:lang=\"de\"><seg>%2</seg></tuv></tu>\n")
                    .arg(escaped(source), escaped(target));
    // The header and the exact version "1.4" are required: the refusal tests show that a memory
    // lacking either one is turned away.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
                           "<header srclang=\"en\" datatype=\"plaintext\"/>\n<body>\n") +
            body + QStringLiteral("</body>\n</tmx>\n"))
        .toUtf8();
}

// Expects the value already cut to a whole number. 99.99 arrives here as 99 and gets the partial
// colour, so only a real 100 gets the exact one.
QString styleOf(int value) { return value == 100 ? QStringLiteral("#00947B") : QStringLiteral("#DE5246"); }

// exec() of the progress dialog: runs it for real, after `before` has looked at it.
std::function<int(QDialog&)> runDialog(std::function<void(QDialog&)> before = {}) {
    // `before` is captured by copy because the returned function runs later, when the import opens
    // its dialog and runDialog() has long returned.
    return [before](QDialog& d) {
        if (before) before(d);
        return d.exec();
    };
}

QPushButton* cancelButton(QDialog& d) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == u"Cancel") return b;
    return nullptr;
}

}  // namespace

class TestImportTM : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Looked up through the fixture at each call, so these helpers work only between
    // initTestCase() and cleanupTestCase().
    MainWindow& w() { return f->window(); }
    QTableWidget* table() { return w().table; }

    std::optional<SimilarityIndicator> bar(int row) { return similarityIndicator(table(), row); }
    // QColor::name() gives lower-case hex digits, so the result is raised to upper case to compare
    // equal with styleOf(). A missing or unstyled indicator gives an empty string.
    static QString colourOf(const std::optional<SimilarityIndicator>& b) {
        return b && b->color.isValid() ? b->color.name().toUpper() : QString();
    }

    // What each row's indicator shows: its value, or -1 while it is the plain one of a rebuild.
    Indicators indicators() {
        Indicators out;
        for (int r = 0; r < table()->rowCount(); ++r) {
            const auto b = bar(r);
            // -2 marks a row without any indicator. No test expects it, so a lost progress bar
            // shows up as a mismatch instead of passing for the plain -1.
            out << (!b ? -2 : !b->color.isValid() ? -1 : b->value);
        }
        return out;
    }

    // The counter is static and runs on across tests, so a second memory in the same work folder
    // gets its own name and does not overwrite the first.
    QString writeMemory(const QByteArray& bytes) {
        static int n = 0;
        const QString name = QStringLiteral("memory%1.tmx").arg(++n);
        f->workdir.writeFile(name, bytes);
        return f->workdir.filePath(name);
    }

    // The answers must be queued before the import starts, because it asks for them while it runs.
    // cleanup() rejects unused answers, so a test that calls this also proves that both the file
    // dialog and the progress dialog were reached, even when the file turns out to be missing or
    // broken.
    void runImport(const QString& path, std::function<int(QDialog&)> exec = runDialog()) {
        f->prompts.answerOpenFile(path);
        f->prompts.answerExec(std::move(exec));
        w().import_translation_memory->import_translation_memory();
    }

    QStringList messageTexts() {
        QStringList out;
        for (const auto& c : f->prompts.messages()) out << c.text;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        // The trigger comes from aFailedStoreWriteIsReportedOnce() and would block the inserts of
        // the seeding below, so it has to go first. cleanup() drops it too, but returns before
        // that step when its own check fails.
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        test::seedTable(w(), Rows{{QStringLiteral("seed"), QString()}});
        // Cleared after seeding, so that the tests count only the prompts and log lines of their
        // own import.
        f->prompts.calls.clear();
        f->log.clear();
    }

    void cleanup() {
        QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused");
        test::runOnStore(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    }

    // The fraction is cut off, not rounded: 99.99 must show 99, since a shown 100 tells the user
    // that a translation was filled in.
    void indicatorValueAndColour_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("colour");
        QTest::newRow("exact") << 100.0 << 100 << "#00947B";
        QTest::newRow("fraction dropped") << 89.285714 << 89 << "#DE5246";
        QTest::newRow("just under 100 stays red") << 99.99 << 99 << "#DE5246";
        QTest::newRow("nothing in common") << 0.0 << 0 << "#DE5246";
    }

    void indicatorValueAndColour() {
        QFETCH(double, value);
        QFETCH(int, shown);
        QFETCH(QString, colour);
        QProgressBar b;
        ImportTM::set_progress_bar_style(&b, value);
        QCOMPARE(b.value(), shown);
        QVERIFY(b.styleSheet().startsWith(QStringLiteral("QProgressBar::chunk")));
        QVERIFY(b.styleSheet().contains(QStringLiteral("background-color: ") + colour));
        QVERIFY(b.styleSheet().contains(QStringLiteral("border-radius: 5px")));
    }

    // `shown` holds one entry per row in the notation of indicators(). -1 means that the import
    // left the row unscored.
    void exactPassThroughTheWindow_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Units>("units");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<Indicators>("shown");

        // Cleaning removes tags, term marks and outer blanks. The row and the unit both come down
        // to "Click Save now", and the target is cleaned as well before it is written, giving
        // "Jetzt speichern".
        QTest::newRow("tags and marks cleaned on both sides")
            << Rows{{QStringLiteral("Click <-3->Save<-3-> ") + B + QStringLiteral("now") + E + QStringLiteral(" "), QString()}}
            << Units{{QStringLiteral("Click Save now"), QStringLiteral("  <-1->Jetzt<-1-> ") + B + QStringLiteral("speichern") + E + QStringLiteral(" ")}}
            << QStringList{QStringLiteral("Jetzt speichern")} << Indicators{100};
        // Only equal text fills in a target, so "kept" stays although the score is high. "Hello"
        // and "hello" share 4 of 5 characters, a sequence score of 2*4/10 = 80%; averaged with a
        // fuzz score of 100% that gives 90.
        QTest::newRow("case-sensitive: scored, not matched")
            << Rows{{QStringLiteral("Hello"), QStringLiteral("kept")}}
            << Units{{QStringLiteral("hello"), QStringLiteral("Hallo")}}
            << QStringList{QStringLiteral("kept")} << Indicators{90};
        QTest::newRow("the later of two equal units wins")
            << Rows{{QStringLiteral("Open"), QString()}}
            << Units{{QStringLiteral("Open"), QStringLiteral("first")}, {QStringLiteral("Open"), QStringLiteral("second")}}
            << QStringList{QStringLiteral("second")} << Indicators{100};
        QTest::newRow("a typed translation is replaced, others keep theirs")
            << Rows{{QStringLiteral("Save"), QStringLiteral("typed")}, {QStringLiteral("Print all"), QStringLiteral("mine")}}
            << Units{{QStringLiteral("Save"), QStringLiteral("Speichern")}}
            << QStringList{QStringLiteral("Speichern"), QStringLiteral("mine")} << Indicators{100, 15};
        // After cleaning, the blank unit is as empty as the first two rows. Without a rule for
        // empty text "Leer" would be written into both of them.
        QTest::newRow("a unit of blanks matches no empty row")
            << Rows{{QString(), QString()}, {QStringLiteral("   "), QString()}, {QStringLiteral("Text"), QString()}}
            << Units{{QStringLiteral("   "), QStringLiteral("Leer")}, {QStringLiteral("Text"), QStringLiteral("Inhalt")}}
            << QStringList{QString(), QString(), QStringLiteral("Inhalt")} << Indicators{-1, -1, 100};
        // " Yes " equals the unit once trimmed, while "yes" differs in case and is only scored: a
        // sequence score of 2*2/6 = 66.67% averaged with 100% is 83.33, shown as 83.
        QTest::newRow("several rows equal to one unit")
            << Rows{{QStringLiteral("Yes"), QString()}, {QStringLiteral(" Yes "), QString()}, {QStringLiteral("yes"), QString()}}
            << Units{{QStringLiteral("Yes"), QStringLiteral("Ja")}}
            << QStringList{QStringLiteral("Ja"), QStringLiteral("Ja"), QString()} << Indicators{100, 100, 83};
    }

    void exactPassThroughTheWindow() {
        QFETCH(Rows, rows);
        QFETCH(Units, units);
        QFETCH(QStringList, targets);
        QFETCH(Indicators, shown);
        test::seedTable(w(), rows);
        // Read after seeding, because seeding may write to the store too. Only the difference from
        // here on belongs to the import.
        const int fullBefore = w().mirror->core().fullRewrites();
        const int rowBefore = w().mirror->core().rowWrites();

        runImport(writeMemory(memory(units)));

        QStringList got;
        for (const TextRow& r : test::gridRows(w())) got << r.second;
        QCOMPARE(got, targets);
        QCOMPARE(indicators(), shown);
        // Unscored rows are left out, since their plain indicator has no colour to compare.
        for (int r = 0; r < rows.size(); ++r)
            if (shown[r] >= 0) QCOMPARE(colourOf(bar(r)), styleOf(shown[r]));
        for (int r = 0; r < rows.size(); ++r) QCOMPARE(test::gridRows(w())[r].first, rows[r].first);  // sources untouched
        QCOMPARE(test::mirrorMismatch(w()), QString());
        // The whole pre-translation reaches the store in one write.
        QCOMPARE(w().mirror->core().fullRewrites() - fullBefore, 1);
        // A row write here would mean that single cell changes reached the store on their own
        // while the targets were being filled in.
        QCOMPARE(w().mirror->core().rowWrites() - rowBefore, 0);
        QCOMPARE(messageTexts(), QStringList{kLegend});
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Information);
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Info"));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Source file opened.")));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Database updated with imported TMX data")));
    }

    // The second import scores all rows afresh but writes only the exact match. The first row
    // drops from 100 to 77 and still keeps the target it got earlier.
    void aSecondMemoryKeepsTheFirstOnesTargets() {
        test::seedTable(w(), Rows{{QStringLiteral("Open the file"), QString()}, {QStringLiteral("Close the file"), QString()}});
        runImport(writeMemory(memory({{QStringLiteral("Open the file"), QStringLiteral("Datei öffnen")}})));
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
        // separator of macro arguments.
        QCOMPARE(indicators(), (Indicators{100, 77}));
        runImport(writeMemory(memory({{QStringLiteral("Close the file"), QStringLiteral("Datei schließen")}})));
        QCOMPARE(test::gridRows(w()), (Rows{{QStringLiteral("Open the file"), QStringLiteral("Datei öffnen")},
                                            {QStringLiteral("Close the file"), QStringLiteral("Datei schließen")}}));
        // The first row is scored against the second memory now.
        QCOMPARE(indicators(), (Indicators{77, 100}));
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }

    void indicatorsShowTheBestScoreOverTheMemory_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 42") << 42u;
    }

    // Against brute force: every row against every unit, the highest average wins.
    void indicatorsShowTheBestScoreOverTheMemory() {
        QFETCH(quint32, seed);
        // A fixed seed gives the same sentences on every run, so a failing data row can be
        // repeated.
        QRandomGenerator random(seed);
        // The list mixes in a tagged word, a marked term, an upper-case initial and non-ASCII
        // letters, so cleaning and case both influence the scores.
        const QStringList words{QStringLiteral("open"), QStringLiteral("the"), QStringLiteral("file"),
                                QStringLiteral("save"), QStringLiteral("Print"), QStringLiteral("<-1->page<-1->"),
                                B + QStringLiteral("term") + E, QStringLiteral("größe"), QStringLiteral("now"),
                                QStringLiteral("settings")};
        const auto sentence = [&] {
            QStringList out;
            // bounded(6) yields 0 to 5, so a sentence has one to six words and is not empty.
            const int n = 1 + random.bounded(6);
            for (int i = 0; i < n; ++i) out << words[random.bounded(words.size())];
            return out.join(QLatin1Char(' '));
        };
        Rows rows;
        for (int i = 0; i < 14; ++i) rows.append({sentence(), QString()});
        Units units;
        for (int i = 0; i < 17; ++i) units.append({sentence(), QStringLiteral("T%1").arg(i)});
        test::seedTable(w(), rows);

        runImport(writeMemory(memory(units)));

        for (int r = 0; r < rows.size(); ++r) {
            const QString row = clean_text(rows[r].first);
            // Starts below zero so that the first unit counts even if it scores 0.
            double best = -1;
            bool exact = false;
            for (const auto& u : units) {
                const QString unit = clean_text(u.first);
                exact = exact || unit == row;
                best = qMax(best, sim::scorePair(row, unit).average);
            }
            const auto b = bar(r);
            QVERIFY(b);
            // Equal text must show 100 by rule, whatever the average says, so exact rows are
            // settled before the comparison with the best score.
            if (exact) {
                QCOMPARE(b->value, 100);
                continue;
            }
            QCOMPARE(b->value, sim::indicatorValue(best));
            QCOMPARE(colourOf(b), styleOf(b->value));
        }
    }

    // "zzz" comes last and resembles neither row, so an indicator that took the latest score
    // instead of the highest would drop far below 89 and 96. For the first row the sequence score
    // is 2*11/(11+17) = 78.57%; averaged with 100% it is 89.286, logged rounded as 89.29% and
    // shown cut to 89.
    void theBestUnitWinsOverTheLast() {
        test::seedTable(w(), Rows{{QStringLiteral("Hello world"), QString()}, {QStringLiteral("Open the door"), QString()}});
        runImport(writeMemory(memory({{QStringLiteral("Hello world again"), QStringLiteral("a")},
                                      {QStringLiteral("Open the doors"), QStringLiteral("b")},
                                      {QStringLiteral("zzz"), QStringLiteral("c")}})));
        QCOMPARE(indicators(), (Indicators{89, 96}));
        QVERIFY(f->log.contains(LogLevel::Info,
                                QStringLiteral("Row: 0, Source Text from Table: Hello world, Fuzz Similarity: 100%, "
                                               "Sequence Similarity: 78.57%, Average Similarity: 89.29%")));
    }

    // Two outcomes are told apart by `logged`: a file of an unsupported kind is refused with a
    // message only, while a file that fails during reading also leaves an error line in the log.
    void aRefusedOrBrokenMemoryChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("logged");
        // This unit matches the "seed" row of the test, so a memory accepted by mistake would
        // replace "old" with "Saat" and be noticed.
        const QByteArray unit = "<tu><tuv><seg>seed</seg></tuv><tuv><seg>Saat</seg></tuv></tu>";
        const QByteArray refusal = "Support is provided for version 1.4 only.";
        QTest::newRow("version 1.4.0") << QByteArray("<tmx version=\"1.4.0\"><header/><body>" + unit + "</body></tmx>")
                                       << QString::fromUtf8(refusal) << false;
        QTest::newRow("no version") << QByteArray("<tmx><header/><body>" + unit + "</body></tmx>") << QString::fromUtf8(refusal) << false;
        QTest::newRow("no header") << QByteArray("<tmx version=\"1.4\"><body>" + unit + "</body></tmx>") << QString::fromUtf8(refusal) << false;
        QTest::newRow("in a namespace")
            << QByteArray("<tmx xmlns=\"http://www.lisa.org/tmx14\" version=\"1.4\"><header/><body>" + unit + "</body></tmx>")
            << QString::fromUtf8(refusal) << false;
        QTest::newRow("no units") << QByteArray("<tmx version=\"1.4\"><header/><body/></tmx>") << QString::fromUtf8(refusal) << false;
        // The first unit is valid and the second is not. The unchanged grid therefore shows that
        // the whole file is read before any target is written.
        QTest::newRow("a tuv without seg")
            << QByteArray("<tmx version=\"1.4\"><header/><body>" + unit + "<tu><tuv><seg>x</seg></tuv><tuv/></tu></body></tmx>")
            << QStringLiteral("Failed to import TMX file: A tuv element of translation unit 2 has no seg element") << true;
        // The body element is left open. The parser's own wording follows the prefix, so the test
        // compares only how the message starts.
        QTest::newRow("not well-formed") << QByteArray("<tmx version=\"1.4\"><header/><body>" + unit + "</tmx>")
                                         << QStringLiteral("Failed to import TMX file: ") << true;
    }

    void aRefusedOrBrokenMemoryChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        test::seedTable(w(), Rows{{QStringLiteral("seed"), QStringLiteral("old")}, {QStringLiteral("other"), QString()}});
        // Gives row 1 a styled indicator beforehand, so that a failed import which resets or
        // rescores the indicators is caught; both rows at -1 could not show that.
        setSimilarityIndicator(table(), 1, 40, INDICATOR_PARTIAL_COLOR);
        const Rows before = test::gridRows(w());
        const Rows stored = test::storedRows();

        runImport(writeMemory(bytes));

        QCOMPARE(test::gridRows(w()), before);
        QCOMPARE(test::storedRows(), stored);
        QCOMPARE(indicators(), (Indicators{-1, 40}));
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY2(f->prompts.lastMessage().text.startsWith(message), qPrintable(f->prompts.lastMessage().text));
        QCOMPARE(f->prompts.lastMessage().icon, QMessageBox::Critical);
        QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Error"));
        QCOMPARE(f->log.containsPrefix(LogLevel::Error, QStringLiteral("Error in importing TMX file: ")), logged);
        QVERIFY(!f->log.contains(LogLevel::Info, QStringLiteral("Database updated with imported TMX data")));
    }

    // TMX allows a unit with a single variant: it is skipped and counted, the others still apply.
    void aUnitWithOneVariantIsSkipped() {
        test::seedTable(w(), Rows{{QStringLiteral("seed"), QString()}});
        runImport(writeMemory("<tmx version=\"1.4\"><header/><body><tu><tuv><seg>seed</seg></tuv></tu>"
                              "<tu><tuv><seg>seed</seg></tuv><tuv><seg>Saat</seg></tuv></tu></body></tmx>"));
        QCOMPARE(test::gridRows(w()), (Rows{{QStringLiteral("seed"), QStringLiteral("Saat")}}));
        QVERIFY(f->log.contains(LogLevel::Warning, QStringLiteral("Skipped 1 translation units with fewer than two tuv elements")));
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Database updated with imported TMX data")));
    }

    // The path is chosen normally and the failure comes up only when the file is opened. The size
    // check demands that a reason follows the prefix, without fixing its wording, which depends on
    // the system.
    void aMissingFileIsReported() {
        test::seedTable(w(), Rows{{QStringLiteral("seed"), QString()}});
        runImport(f->workdir.filePath(QStringLiteral("nowhere.tmx")));
        QCOMPARE(f->prompts.messages().size(), 1);
        QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("Failed to import TMX file: ")));
        QVERIFY(f->prompts.lastMessage().text.size() > QStringLiteral("Failed to import TMX file: ").size());
        QCOMPARE(indicators(), Indicators{-1});
    }

    void noSourceTextOrNoFileEndsQuietly_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("asksForFile");
        QTest::newRow("no rows") << Rows{} << false;
        QTest::newRow("only blank sources") << Rows{{QStringLiteral(" \t"), QStringLiteral("target")}, {QString(), QString()}} << false;
        QTest::newRow("file dialog cancelled") << Rows{{QStringLiteral("text"), QString()}} << true;
    }

    // The check for source text comes before the file dialog, and whitespace alone does not count
    // as text. An answer is queued only for the row that gets as far as the dialog, because
    // cleanup() rejects an unused one. The empty path stands for a cancelled file dialog.
    void noSourceTextOrNoFileEndsQuietly() {
        QFETCH(Rows, rows);
        QFETCH(bool, asksForFile);
        test::seedTable(w(), rows);
        if (asksForFile) f->prompts.answerOpenFile(QString());
        w().import_translation_memory->import_translation_memory();
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::OpenFile), asksForFile ? 1 : 0);
        QCOMPARE(f->prompts.count(test::FakePrompts::Kind::Exec), 0);
        if (asksForFile) {
            QCOMPARE(f->prompts.messages().size(), 0);
            const auto& ask = f->prompts.calls.first();
            QCOMPARE(ask.title, QStringLiteral("Open TMX File"));
            QCOMPARE(ask.text, QStringLiteral("TMX Files (*.tmx)"));
            QCOMPARE(ask.parent, static_cast<QWidget*>(&w()));
        } else {
            QCOMPARE(f->prompts.messages().size(), 1);
            QCOMPARE(f->prompts.lastMessage().title, QStringLiteral("Warning"));
            QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("No source text found. Please create a table or open a file first."));
        }
        QCOMPARE(test::gridRows(w()), rows);
    }

    void cancellingChangesNothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("Escape key") << true;
    }

    // The memory holds an exact match for the first row, so "old" survives only if the cancelled
    // import applies nothing. Cancelling must also leave the indicators plain, the store unwritten
    // and the user without any message.
    void cancellingChangesNothing() {
        QFETCH(bool, escape);
        test::seedTable(w(), Rows{{QStringLiteral("Open the file"), QStringLiteral("old")}, {QStringLiteral("Close it"), QString()}});
        const int writes = w().mirror->core().fullRewrites();
        runImport(writeMemory(memory({{QStringLiteral("Open the file"), QStringLiteral("Datei öffnen")}})),
                  runDialog([escape](QDialog& d) {
                      QVERIFY(d.findChild<QProgressBar*>());
                      // QDialog turns Escape into reject(), a different way out than the button,
                      // and both must cancel the import. Either one happens before exec() is
                      // entered.
                      if (escape) QTest::keyClick(&d, Qt::Key_Escape);
                      else cancelButton(d)->click();
                  }));
        QCOMPARE(test::gridRows(w()),
                 (Rows{{QStringLiteral("Open the file"), QStringLiteral("old")}, {QStringLiteral("Close it"), QString()}}));
        QCOMPARE(indicators(), (Indicators{-1, -1}));
        QCOMPARE(w().mirror->core().fullRewrites(), writes);
        QCOMPARE(f->prompts.messages().size(), 0);
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Translation memory import cancelled.")));
    }

    // The worker's progress reaches the modal dialog, which keeps the window's events going.
    void theDialogFollowsTheSimilarityPass() {
        Rows rows;
        // 300 rows against 300 units make 90,000 pairs, none of them equal, which gives the
        // progress something to count.
        for (int i = 0; i < 300; ++i) rows.append({QStringLiteral("sentence number %1 of the table").arg(i), QString()});
        test::seedTable(w(), rows);
        Units units;
        for (int i = 0; i < 300; ++i) units.append({QStringLiteral("unit %1 of the memory").arg(i), QStringLiteral("x")});
        int shownAtEnd = -1;
        bool modal = false;
        f->prompts.answerOpenFile(writeMemory(memory(units)));
        // Queued directly instead of through runImport() with runDialog(), because the bar has to
        // be read after exec() returns. The captured locals stay valid, as the import runs this
        // before it returns.
        f->prompts.answerExec([&](QDialog& d) {
            auto* progress = qobject_cast<ProgressBarThread*>(&d);
            // The zero timer fires only once exec() runs its event loop, when the dialog is really
            // the active modal widget. Asked before exec(), the answer would be no.
            QTimer::singleShot(0, &d, [&] { modal = QApplication::activeModalWidget() == &d; });
            const int r = d.exec();
            shownAtEnd = progress ? progress->progress_bar->value() : -2;
            return r;
        });
        w().import_translation_memory->import_translation_memory();
        QVERIFY(modal);
        QCOMPARE(shownAtEnd, 100);
        QVERIFY(f->log.contains(LogLevel::Info, QStringLiteral("Updating progress to 100...")));
        QCOMPARE(f->prompts.messages().size(), 1);  // the legend
    }

    // Removing row 0 moves "Close" from row 1 to row 0, so results kept by row number would no
    // longer fit. The import must then give up as a whole: no target, one error and no legend.
    void aTableChangedDuringMatchingIsNotPreTranslated() {
        test::seedTable(w(), Rows{{QStringLiteral("Open"), QString()}, {QStringLiteral("Close"), QString()}});
        runImport(writeMemory(memory({{QStringLiteral("Close"), QStringLiteral("Schließen")}})), runDialog([this](QDialog&) {
                      table()->removeRow(0);
                  }));
        QCOMPARE(test::gridRows(w()), (Rows{{QStringLiteral("Close"), QString()}}));
        QCOMPARE(f->prompts.messages().size(), 1);
        QCOMPARE(f->prompts.lastMessage().text,
                 QStringLiteral("Failed to import TMX file: The table changed while the translation memory was being matched."));
    }

    // The cell text changes, but its cleaned form is still "Open file", so the result stays valid.
    // The target is written and the new marks remain in the source.
    void termMarksAddedDuringMatchingDoNotMatter() {
        test::seedTable(w(), Rows{{QStringLiteral("Open file"), QString()}});
        runImport(writeMemory(memory({{QStringLiteral("Open file"), QStringLiteral("Datei öffnen")}})),
                  runDialog([this](QDialog&) { table()->item(0, 0)->setText(B + QStringLiteral("Open") + E + QStringLiteral(" file")); }));
        QCOMPARE(test::gridRows(w()), (Rows{{B + QStringLiteral("Open") + E + QStringLiteral(" file"), QStringLiteral("Datei öffnen")}}));
        QCOMPARE(messageTexts(), QStringList{kLegend});
    }

    void aFailedStoreWriteIsReportedOnce() {
        test::seedTable(w(), Rows{{QStringLiteral("Open"), QString()}});
        // Created after seeding, which needs to insert rows itself. From here on SQLite aborts
        // each insert into `data` with the given text, which must reach the user unchanged.
        QVERIFY(test::runOnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data "
                                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")));
        runImport(writeMemory(memory({{QStringLiteral("Open"), QStringLiteral("Öffnen")}})));
        // Lets a message box posted for later appear now, so that a second report of the same
        // failure would show up in the list compared below.
        QCoreApplication::processEvents();  // a box the window would defer
        QCOMPARE(messageTexts(), QStringList{QStringLiteral("Failed to import TMX file: injected failure")});
        QVERIFY(f->log.contains(LogLevel::Error, QStringLiteral("Error in importing TMX file: injected failure")));
        QCOMPARE(test::storedRows(), (Rows{{QStringLiteral("Open"), QString()}}));
        // Must go before the edit below, whose write would otherwise be refused too. The last
        // check then compares the whole grid with the store, not just the edited cell.
        QVERIFY(test::runOnStore(QStringLiteral("DROP TRIGGER refuse")));
        // The next change of the grid brings the store up to date again.
        table()->item(0, 0)->setText(QStringLiteral("Open now"));
        QCOMPARE(test::mirrorMismatch(w()), QString());
    }
};

// The window and its widgets need a QApplication, which this macro creates. The .moc include is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestImportTM)
#include "tst_import_tm.moc"
