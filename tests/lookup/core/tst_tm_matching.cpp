/*
 * Runs the translation-memory match over rows of a table and checks which unit each row gets: the
 * last unit whose cleaned source equals the row, or else the one with the best average similarity.
 * Two tests compare the outcome with a plain loop that scores every unit, on short mixed phrases
 * and on generated memory-like text. Others cover log lines, progress, cancelling and the check
 * for source text. The last group rewrites the working table and shows that a failed rewrite
 * leaves the old rows in place.
 */
#include "app/core/database_manager.h"
#include "lookup/core/tm_matching.h"
#include "table/core/clean_text.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace tess;
using namespace tess::lookup;

namespace {

using Rows = QList<std::optional<QString>>;

MemoryUnit mu(const QString& source, const QString& target) { return {source, target, QStringLiteral("en"), QString()}; }

// A failing QVERIFY leaves only this helper; the calling test is marked as failed but runs on.
// Values are bound, so quotes in a text need no escaping.
void createWorkingTable(const QList<QPair<QString, QString>>& rows) {
    auto db = DatabaseManager::open(WORKING_DB);
    QVERIFY(db.ok());
    QVERIFY(db->execute(QStringLiteral("CREATE TABLE data (source TEXT, target TEXT)")).ok());
    for (const auto& [s, t] : rows)
        QVERIFY(db->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {s, t}).ok());
}

QList<QPair<QString, QString>> workingTable() {
    auto db = DatabaseManager::open(WORKING_DB);
    auto rows = db->fetchall(QStringLiteral("SELECT source, target FROM data ORDER BY rowid"));
    QList<QPair<QString, QString>> out;
    for (const auto& r : *rows) out.append({sql::toText(r[0]), sql::toText(r[1])});
    return out;
}

// Memory-like text: sentences of 5 to 38 words over a vocabulary whose word frequency falls off
// with rank (frequent words short), with commas, a closing mark, tags and term marks now and then.
class MemoryText {
public:
    explicit MemoryText(quint32 seed) : m_rng(seed) {
        const QStringList syllables = QStringLiteral("ka lo mi ne su ta ri po ve an is ur ost ing el").split(QLatin1Char(' '));
        while (m_words.size() < 400) {
            // Words get longer with their rank: the first 60 have 1 or 2 syllables, the last ones
            // 7 or 8, as 399 / 60 gives 6. A word drawn twice is dropped, and the loop goes on
            // until there are 400 different ones.
            QString w;
            for (int k = 0, n = 1 + int(m_words.size()) / 60 + m_rng.bounded(2); k < n; ++k)
                w += syllables[m_rng.bounded(int(syllables.size()))];
            if (!m_words.contains(w)) m_words.append(w);
        }
    }
    QString sentence() {
        QStringList words;
        // The sum of three draws makes middling lengths more common than extremes. The rank comes
        // from 400 to the power of a draw below 1: a draw of 0.5 gives 20 and so index 19, and
        // about half of the draws land below that, while no result can pass the end of the list.
        for (int i = 0, n = 5 + m_rng.bounded(10) + m_rng.bounded(10) + m_rng.bounded(15); i < n; ++i)
            words.append(m_words[int(std::pow(400.0, m_rng.generateDouble())) - 1]);
        return finish(words);
    }
    // `edits` words replaced, inserted or removed.
    QString variant(const QString& text, int edits) {
        // Commas and the closing mark are taken off here and set anew in finish, while tags and
        // term marks stay on their words.
        QStringList words = text.split(QRegularExpression(QStringLiteral("[ ,.?!]+")), Qt::SkipEmptyParts);
        for (int e = 0; e < edits; ++e) {
            const int at = m_rng.bounded(int(words.size()));
            // With fewer than 3 words a word is inserted, so removing cannot empty the list that
            // the next draw of a position needs. The number of edits is an upper bound: two may
            // hit the same word, and a replacement may draw the word already there.
            const int op = words.size() < 3 ? 1 : m_rng.bounded(3);
            if (op == 0) words[at] = m_words[m_rng.bounded(400)];
            else if (op == 1) words.insert(at, m_words[m_rng.bounded(400)]);
            else words.removeAt(at);
        }
        return finish(words);
    }
    QRandomGenerator& rng() { return m_rng; }

private:
    QString finish(QStringList words) {
        // The last word is left out so that no comma comes before the closing mark; the else chain
        // adds at most one decoration to a word.
        for (int i = 0; i + 1 < words.size(); ++i) {
            if (m_rng.bounded(9) == 0) words[i] += QLatin1Char(',');
            else if (m_rng.bounded(40) == 0) words[i] = QStringLiteral("<-1->") + words[i] + QStringLiteral("<-1->");
            else if (m_rng.bounded(40) == 0) words[i] = QStringLiteral("˹") + words[i] + QStringLiteral("˺");
        }
        QString s = words.join(QLatin1Char(' '));
        s[0] = s[0].toUpper();
        return s + QStringLiteral(".?!.")[m_rng.bounded(4)];
    }
    QRandomGenerator m_rng;
    QStringList m_words;
};

}  // namespace

class TestTmMatching : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exactPass_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<MemoryUnit>>("units");
        QTest::addColumn<QString>("target");  // null: no exact match
        QTest::newRow("tags and marks cleaned on both sides")
            << QStringLiteral("Click <-3->Save<-3-> ˹now˺ ") << QList<MemoryUnit>{mu("Click Save now", " <-1->Jetzt˹ speichern˺ ")}
            << "Jetzt speichern";
        QTest::newRow("case-sensitive") << "Hello" << QList<MemoryUnit>{mu("hello", "Hallo")} << QString();
        QTest::newRow("later unit wins")
            << "Open" << QList<MemoryUnit>{mu("Open", "Öffnen"), mu("Close", "Schließen"), mu("Open", "Aufmachen")}
            << "Aufmachen";
        // A unit with nothing to compare or nothing to offer takes no part.
        QTest::newRow("blank unit source matches no blank row") << "   " << QList<MemoryUnit>{mu("   ", "x")} << QString();
        // The second unit would win as the later one, but its target is only tags, so the first
        // still supplies the target.
        QTest::newRow("unit whose target cleans to nothing")
            << "Open" << QList<MemoryUnit>{mu("Open", "Öffnen"), mu("Open", "<-1-><-1->")} << "Öffnen";
    }

    void exactPass() {
        QFETCH(QString, row);
        QFETCH(QList<MemoryUnit>, units);
        QFETCH(QString, target);
        const MatchOutcome out = matchTranslationMemory({row}, units);
        QCOMPARE(out.rows.size(), 1);
        QCOMPARE(out.rows[0].target.has_value(), !target.isNull());
        if (!target.isNull()) {
            QCOMPARE(*out.rows[0].target, target);
            QVERIFY(!out.rows[0].similarity);
        }
    }

    // The indicator shows the best unit, not the last one.
    void bestUnitNotLastUnit() {
        const QList<MemoryUnit> units{mu("Save the file now", "Datei jetzt speichern"), mu("Zebra", "Zebra")};
        const MatchOutcome out = matchTranslationMemory({QStringLiteral("Save the file")}, units);
        QVERIFY(out.rows[0].similarity);
        QCOMPARE(out.rows[0].unit, qsizetype(0));
        // The row is contained whole in the first unit, which gives fuzz 100. That is no exact
        // match, so the target stays unset.
        QCOMPARE(out.rows[0].similarity->fuzz, 100);
        QVERIFY(!out.rows[0].target);
    }

    void workedExample() {
        test::LogCapture log;
        const MatchOutcome out = matchTranslationMemory(
            {QStringLiteral("Hello world"), std::nullopt, QStringLiteral(" <-1-><-1-> ")},
            {{QStringLiteral("Hello world again"), QStringLiteral("Hallo Welt"), QStringLiteral("en"), QString()}});
        // Sequence is twice the 11 common characters over the 11 + 17 in both texts, 22 / 28 =
        // 78.57%. With fuzz 100 the average is 89.29%, shown as 89.
        QCOMPARE(sim::indicatorValue(out.rows[0].similarity->average), 89);
        QVERIFY(!out.rows[1].similarity && !out.rows[1].target);  // no item
        QVERIFY(!out.rows[2].similarity && !out.rows[2].target);  // nothing left after cleaning
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Source Text: Hello world again, Target Text: Hallo Welt")));
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Source Language: en, Target Language: None")));
        QVERIFY(log.contains(LogLevel::Info,
                             QStringLiteral("Row: 0, Source Text from Table: Hello world, Fuzz Similarity: 100%, "
                                            "Sequence Similarity: 78.57%, Average Similarity: 89.29%")));
    }

    void matchedRowLogLine() {
        test::LogCapture log;
        // Rows are numbered from 0 and one without an item counts too, so Open is row 1. The blank
        // after the target is gone in the message, as the target is cleaned.
        matchTranslationMemory({std::nullopt, QStringLiteral("<-1->Open<-1->")}, {mu("Open", "Öffnen ")});
        QVERIFY(log.contains(LogLevel::Info,
                             QStringLiteral("Matched Row: 1, Source Text from Table: Open, Target Text Assigned: Öffnen")));
    }

    // Against every pair scored one by one, on rows and units with tags, marks and duplicates.
    void equalsScoringEveryPair() {
        QRandomGenerator rng(77);
        // Few words and short sentences make equal texts and equal scores likely, and a sentence
        // may consist of a tag alone and clean to nothing.
        const QStringList words = QStringLiteral("Save the file <-1-> ˹Datei˺ open close now later Hello world again")
                                      .split(QLatin1Char(' '));
        auto sentence = [&] {
            QStringList w;
            for (int i = 0, n = 1 + rng.bounded(7); i < n; ++i) w.append(words[rng.bounded(int(words.size()))]);
            return w.join(QLatin1Char(' '));
        };
        QList<MemoryUnit> units;
        for (int i = 0; i < 120; ++i) units.append(mu(sentence(), sentence()));
        Rows rows;
        for (int i = 0; i < 60; ++i) rows.append(rng.bounded(10) == 0 ? std::nullopt : std::optional<QString>(sentence()));
        const MatchOutcome out = matchTranslationMemory(rows, units, MatchControl{3, nullptr, {}});
        QCOMPARE(out.rows.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            if (!rows[r]) continue;
            const QString g = clean_text(*rows[r]);
            std::optional<QString> exact;
            std::optional<sim::PairScore> best;
            for (const MemoryUnit& u : units) {
                const QString s = clean_text(u.source), t = clean_text(u.target);
                if (s.isEmpty() || t.isEmpty()) continue;
                // No break: a later equal unit overwrites the earlier one, whereas the strict
                // comparison below keeps the first of several equal averages.
                if (s == g) exact = t;
                const sim::PairScore p = sim::scorePair(g, s);
                if (!best || p.average > best->average) best = p;
            }
            if (exact) {
                QCOMPARE(out.rows[r].target, exact);
            } else if (!g.isEmpty()) {
                QVERIFY(out.rows[r].similarity);
                // Only the average is compared, since several units can share it; the choice among
                // them is checked in the test with the larger memory.
                QCOMPARE(out.rows[r].similarity->average, best->average);
            }
        }
    }

    // The pass on memory-sized text against every unit scored one by one, on a sample of rows:
    // near copies, distant copies and new sentences, some long enough for the widest patterns.
    void sampleEqualsScoringEveryUnit_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << quint32(31) << 1;
        QTest::newRow("eight threads") << quint32(32) << 8;
    }

    void sampleEqualsScoringEveryUnit() {
        QFETCH(quint32, seed);
        QFETCH(int, threads);
        MemoryText text(seed);
        QList<MemoryUnit> units;
        for (int i = 0; i < 1500; ++i) {
            // From the twelfth unit on, about one in eight is an earlier unit with 1 to 3 edits,
            // which gives close rivals for the best score.
            const bool copy = i > 10 && text.rng().bounded(8) == 0;
            QString source = copy ? text.variant(units[text.rng().bounded(i)].source, 1 + text.rng().bounded(3)) : text.sentence();
            if (i % 100 == 7) source = source + QLatin1Char(' ') + text.sentence() + QLatin1Char(' ') + text.sentence();
            units.append(mu(source, QStringLiteral("t%1").arg(i)));
        }
        Rows rows;
        for (int i = 0; i < 400; ++i) {
            const QString& base = units[text.rng().bounded(int(units.size()))].source;
            switch (i % 4) {
            case 0: rows.append(text.variant(base, 1 + text.rng().bounded(2))); break;
            case 1: rows.append(text.variant(base, 3 + text.rng().bounded(6))); break;
            case 2: rows.append(text.sentence()); break;
            // Ten of the 400 rows, 3, 43 and so on to 363, repeat a unit word for word and so
            // reach the exact pass; the others of this kind are two new sentences.
            default: rows.append(i % 40 == 3 ? base : text.sentence() + QLatin1Char(' ') + text.sentence()); break;
            }
        }
        const MatchOutcome out = matchTranslationMemory(rows, units, MatchControl{threads, nullptr, {}});
        QCOMPARE(out.rows.size(), rows.size());
        // Scoring all pairs would take 600,000 calls; every ninth row leaves 45 rows and 67,500
        // calls. 9 and 4 share no factor, so each of the four kinds of row is sampled, and row 243
        // is one of the verbatim copies.
        for (qsizetype r = 0; r < rows.size(); r += 9) {
            const QString g = clean_text(*rows[r]);
            qsizetype bestUnit = -1, exactUnit = -1;
            sim::PairScore best;
            for (qsizetype u = 0; u < units.size(); ++u) {
                const QString s = clean_text(units[u].source);
                if (s == g) exactUnit = u;
                const sim::PairScore p = sim::scorePair(g, s);
                // The first unit is taken whatever its score and later ones only when strictly
                // better, so ties go to the lowest index. The pass has to agree on that index with
                // one thread and with eight.
                if (bestUnit < 0 || p.average > best.average) {
                    bestUnit = u;
                    best = p;
                }
            }
            const RowMatch& got = out.rows[r];
            if (exactUnit >= 0) {
                QCOMPARE(got.unit, exactUnit);
                QVERIFY(got.target);
                // The similar search does not apply to a row with an exact match, which has no
                // similarity to compare.
                continue;
            }
            QVERIFY2(got.similarity, qPrintable(g));
            QCOMPARE(got.unit, bestUnit);
            QCOMPARE(got.similarity->fuzz, best.fuzz);
            QCOMPARE(got.similarity->sequence, best.sequence);
            QCOMPARE(got.similarity->average, best.average);
        }
    }

    void progressAndCancel() {
        QList<int> seen;
        const MatchOutcome done = matchTranslationMemory({QStringLiteral("a b"), QStringLiteral("c")}, {mu("a", "x")},
                                                         MatchControl{1, nullptr, [&](int p) { seen.append(p); }});
        QVERIFY(!done.cancelled);
        QCOMPARE(seen.last(), 100);
        // The flag is set before the call, so the pass has to stop without finishing; a cancelled
        // outcome holds no rows, not a part of them.
        std::atomic<bool> stop{true};
        const MatchOutcome cancelled = matchTranslationMemory({QStringLiteral("a b")}, {mu("a", "x")}, MatchControl{1, &stop, {}});
        QVERIFY(cancelled.cancelled);
        QVERIFY(cancelled.rows.isEmpty());
    }

    void sourceTextGuard_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no rows") << Rows{} << false;
        QTest::newRow("blank and missing") << Rows{std::nullopt, QStringLiteral(" \t\u3000")} << false;
        QTest::newRow("one with text") << Rows{QStringLiteral(" "), QStringLiteral("x")} << true;
    }

    void sourceTextGuard() {
        QFETCH(Rows, rows);
        QFETCH(bool, expected);
        QCOMPARE(hasSourceText(rows), expected);
    }

    void rewriteReplacesEveryRow() {
        test::TempWorkdir wd;
        test::LogCapture log;
        createWorkingTable({{QStringLiteral("old"), QStringLiteral("alt")}, {QStringLiteral("x"), QString()}});
        // Tags and term marks are to be stored as they are; cleaning belongs to the matching, not
        // to this write.
        const QList<QPair<QString, QString>> rows{{QStringLiteral("<-1->Open<-1->"), QStringLiteral("Öffnen")},
                                                  {QStringLiteral("˹Save˺"), QString()}};
        QVERIFY(rewriteWorkingTable(rows, WORKING_DB).ok());
        QCOMPARE(workingTable(), rows);
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("Database updated with imported TMX data")));
    }

    void failedRewriteLeavesNothingBehind() {
        test::TempWorkdir wd;
        test::LogCapture log;
        createWorkingTable({{QStringLiteral("kept"), QStringLiteral("bleibt")}});
        {
            auto db = DatabaseManager::open(WORKING_DB);
            // The second insert fails after the delete: the whole rewrite must roll back.
            QVERIFY(db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON data WHEN NEW.source = 'bad' "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                        .ok());
        }
        // The good row goes in before the bad one is refused, so both the delete and that insert
        // have to be undone.
        const Status s = rewriteWorkingTable({{QStringLiteral("good"), QString()}, {QStringLiteral("bad"), QString()}}, WORKING_DB);
        QVERIFY(!s.ok());
        QVERIFY(s.errorMessage().contains(QStringLiteral("refused")));
        QCOMPARE(workingTable(), (QList<QPair<QString, QString>>{{QStringLiteral("kept"), QStringLiteral("bleibt")}}));
        QVERIFY(!log.contains(LogLevel::Info, QStringLiteral("Database updated with imported TMX data")));
    }

    void rewriteWithoutDatabaseFolderFails() {
        test::TempWorkdir wd(false);
        // Even with no rows to write the failure has to be reported.
        QVERIFY(!rewriteWorkingTable({}, WORKING_DB).ok());
    }
};


QTEST_GUILESS_MAIN(TestTmMatching)
#include "tst_tm_matching.moc"
