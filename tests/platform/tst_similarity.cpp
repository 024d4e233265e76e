/*
 * Checks the text-similarity scorer, its fast kernels and its threaded search against slower
 * answers worked out in plain ways. Helpers at the top build random texts, random bound blocks and
 * prepared word sets, and compute reference scores by full scoring, a dynamic-programming LCS and
 * integer rounding. The slots go from fixed tables, through kernels run with minimum values, to
 * whole searches compared with scoring each pair. Random tests use fixed seeds, so a failing round
 * comes back on the next run. Kernels that may stop early are held to one contract: -1 means the
 * exact value is below the minimum, and another answer is the exact value.
 */
#include "platform/similarity.h"
#include "platform/similarity_kernels.h"
#include "platform/similarity_search.h"
#include "support/core/prerequisites.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

using namespace tess;

namespace {

// Builds a string from a zero-terminated UTF-32 literal, so test rows can name code points above
// U+FFFF directly; in the QString those become surrogate pairs.
QString u(const char32_t* s) { return QString::fromUcs4(s); }

// Every pair scored, the earliest candidate kept among equal averages.
QList<sim::BestMatch> scoreEveryPair(const QList<QString>& queries, const QList<QString>& candidates) {
    // One entry is appended per query even when there are no candidates; that entry keeps the
    // default candidate, which must be negative for the test in the loop to take the first
    // candidate.
    QList<sim::BestMatch> out;
    for (const QString& q : queries) {
        sim::BestMatch best;
        for (qsizetype c = 0; c < candidates.size(); ++c) {
            const sim::PairScore s = sim::scorePair(q, candidates[c]);
            // The strict comparison is what keeps the earliest candidate on a tie. With >= the
            // last of several equal candidates would win and the reference would disagree with the
            // search.
            if (best.candidate < 0 || s.average > best.score.average) {
                best.candidate = c;
                best.score = s;
            }
        }
        out.append(best);
    }
    return out;
}

// Sentences over a small vocabulary with a skewed word frequency, some near copies of others.
QList<QString> sentences(QRandomGenerator& rng, int count, const QList<QString>& seeds = {}) {
    // The skew comes from repeated entries: "the" stands three times among the 33 words and "of"
    // and "and" twice, so uniform picks favour them.
    static const QStringList vocabulary = QStringLiteral(
        "the of and to in a is that for it was on with he as the the of and Save File open "
        "Druck Datei <-1-> ˹term˺ ΟΔΟΣ οδος İstanbul café 42 e-mail x²")
                                              .split(QLatin1Char(' '));
    QList<QString> out;
    for (int i = 0; i < count; ++i) {
        // With seeds given, about one text in three starts as a copy of a seed. The emptiness test
        // comes first because the pick below needs at least one seed, and without seeds no random
        // number is spent here.
        if (!seeds.isEmpty() && rng.bounded(3) == 0) {
            QString s = seeds[rng.bounded(int(seeds.size()))];
            // Zero to three edits; zero leaves an exact duplicate, which is how equal texts and
            // full ties get into the data.
            const int edits = rng.bounded(4);
            for (int e = 0; e < edits && !s.isEmpty(); ++e) {
                const int at = rng.bounded(int(s.size()));
                // Editing at half of a surrogate pair could leave a lone surrogate, so such a
                // position is passed over; the attempt still counts as one of the edits.
                if (s[at].isSurrogate()) continue;
                if (rng.bounded(2)) s.remove(at, 1);
                else s.insert(at, QChar(u'a' + rng.bounded(26)));
            }
            out.append(s);
            continue;
        }
        QStringList words;
        const int n = 1 + rng.bounded(12);
        for (int w = 0; w < n; ++w) words.append(vocabulary[rng.bounded(int(vocabulary.size()))]);
        // One text in five is joined by commas. Normalising turns a comma into a blank, so the
        // word set is the same as with blanks while the raw characters differ.
        out.append(words.join(QLatin1Char(rng.bounded(5) == 0 ? ',' : ' ')));
    }
    return out;
}

// A block of cheap-bound inputs for a query of joined length l1 (returned), filled at random.
int randomCheapBlock(QRandomGenerator& rng, int round, sim::detail::CheapBlock& c) {
    using sim::detail::CheapBlock;
    // Short texts make the edges common: one-letter word lists, nothing shared, no words.
    const int longest = round % 4 == 0 ? 6 : 300;
    // Joined lengths start at 1, which keeps l1 + l2 above zero where the bound divides by it.
    const int l1 = 1 + rng.bounded(longest);
    c.count = rng.bounded(CheapBlock::kSize + 1);  // a tail of one to three pairs as well
    for (int i = 0; i < c.count; ++i) {
        const int l2 = 1 + rng.bounded(longest);
        // Both lengths may be 0, which makes the total 0 and exercises the case where the sequence
        // bound is 100 instead of a division by zero.
        const int n = rng.bounded(longest + 1), m = rng.bounded(longest + 1);
        c.candidate[i] = std::uint32_t(i);
        c.total[i] = n + m;
        // A match count can't exceed the shorter text, so the sequence bound 2 * M / total stays
        // at or below 100 in random blocks.
        c.matchBound[i] = rng.bounded(std::min(n, m) + 1);
        c.overlap[i] = rng.bounded(std::min(l1, l2) + 1);
        c.joined[i] = l2;
        c.kind[i] = rng.bounded(4);
        // In a third of the pairs the shared-word limit is l1, which never binds because the bound
        // also takes l1 - 2 into its minimum; the other terms then decide.
        c.shared[i] = rng.bounded(3) == 0 ? l1 : rng.bounded(l1 + 1);
    }
    return l1;
}

// num / den rounded half up, in whole numbers: no floating point to share a fault with.
int roundedHalfUp(long long num, long long den) { return int((2 * num + den) / (2 * den)); }

// The token-set bound of a pair worked out on its own, exactly: the larger of the ratio of the
// joined words' overlap and, where words may be shared, the ratio of the shared words with the
// shorter side, rounded half up and never above 100.
int plainFuzzBound(int l1, int l2, int kind, int overlap, int sharedBound) {
    using sim::detail::CheapBlock;
    if (kind == CheapBlock::kNoWords) return 0;
    if (kind == CheapBlock::kMayContain) return 100;
    // Rounding half up keeps this a bound on a ratio that itself rounds half to even. With overlap
    // 1 and lengths 7 and 9 the ratio is 200 / 16 = 12.5, giving 13 here, where half to even gives
    // 12.
    int best = roundedHalfUp(200LL * overlap, l1 + l2);
    if (kind == CheapBlock::kMayShare) {
        // When both sides share words and also have words of their own, each joined text holds the
        // shared part, a blank and at least one more character, hence the length minus 2. The
        // blank is common to both as well, hence the overlap minus 1.
        const int shared = std::min({overlap - 1, l1 - 2, l2 - 2, sharedBound});
        // With lengths 10 and 30, overlap 8 and limit 20, shared is min(7, 8, 28, 20) = 7 and the
        // ratio 1400 / 17 rounds to 82, well above the 40 from the overlap alone. Below one shared
        // character there is no shared word, so the overlap ratio stands.
        if (shared >= 1) best = std::max(best, roundedHalfUp(200LL * shared, shared + std::min(l1, l2)));
    }
    return std::min(100, best);
}

// Reads pair i out of a block. The length l1 is passed apart because one query's joined length
// serves the whole block.
int plainFuzzBound(int l1, const sim::detail::CheapBlock& c, int i) {
    return plainFuzzBound(l1, c.joined[i], c.kind[i], c.overlap[i], c.shared[i]);
}

QString describeCheapPair(int round, int l1, const sim::detail::CheapBlock& c, int i) {
    // Each arg call fills the lowest marker still open, so the calls must keep the order of the
    // markers: %5 is the query's length, %6 the candidate's, and %8 of %9 the match bound and the
    // total.
    return QStringLiteral("round %1 pair %2: kind %3, overlap %4, lengths %5 %6, shared %7, %8 of %9")
        .arg(round).arg(i).arg(c.kind[i]).arg(c.overlap[i]).arg(l1).arg(c.joined[i])
        .arg(c.shared[i]).arg(c.matchBound[i]).arg(c.total[i]);
}

// Texts of lower-case words as the search prepares them for the token-set ratio: word ids over all
// of them in code-point order, and each text's distinct words joined by blanks (id 0), letters
// as ids 1 to 26.
struct WordTexts {
    // One prepared text. tokens holds its word ids in ascending order, joined the letters of those
    // words with 0 between them, and starts the offset in joined at which each word begins.
    struct Side {
        std::vector<sim::detail::Id> tokens, joined;
        std::vector<std::int32_t> starts;
        // The set is built from pointers into this side's vectors, so the side must stay alive and
        // unchanged for as long as the set is used.
        sim::detail::TokenSet set() const {
            return {tokens.data(), int(tokens.size()), int(joined.size()), joined.data(), starts.data()};
        }
    };
    // Shared by all sides, so equal words in different texts have equal ids and sets can be
    // compared by id alone.
    sim::detail::Vocabulary vocabulary;
    std::vector<Side> sides;
};

// Works in two passes: the first gathers the words of all texts and numbers them in sorted order,
// the second writes each text in those numbers. Words must be made of a to z after normalising,
// since another character would get an id outside 1 to 26 and break the limit of 27 that the
// callers hand to the query.
WordTexts wordTexts(const QStringList& texts) {
    using sim::detail::Id;
    std::vector<std::vector<std::u32string>> words;
    std::vector<std::u32string> all;
    for (const QString& t : texts) {
        words.push_back(sim::tokenSet(sim::normalizeForTokens(sim::toCodePoints(t))));
        all.insert(all.end(), words.back().begin(), words.back().end());
    }
    // Sorting has to come before unique, which drops only neighbouring duplicates, and it also
    // makes the id order the code-point order of the words.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    WordTexts out;
    // Words are added in sorted order, so the position in the sorted list serves as the id; the
    // lookup below depends on that.
    for (const auto& w : all) {
        std::vector<Id> chars;
        for (char32_t c : w) chars.push_back(Id(c - U'a' + 1));
        out.vocabulary.add(chars);
    }
    for (const auto& ws : words) {
        WordTexts::Side side;
        for (const auto& w : ws) {
            // The search always hits, because each text's words were put into the sorted list
            // above; the position found is the word's id.
            const Id t = Id(std::lower_bound(all.begin(), all.end(), w) - all.begin());
            side.tokens.push_back(t);
            // The blank goes in before the start is recorded, so starts points at a word's first
            // letter and not at the separator. The words "ab" and "c" give joined 1 2 0 3 and
            // starts 0 and 3.
            if (!side.joined.empty()) side.joined.push_back(0);
            side.starts.push_back(std::int32_t(side.joined.size()));
            side.joined.insert(side.joined.end(), out.vocabulary.chars(t), out.vocabulary.chars(t) + out.vocabulary.length(t));
        }
        out.sides.push_back(std::move(side));
    }
    return out;
}

// The token-set ratio straight from its definition: sets of words, dynamic-programming LCS,
// rational comparison, rounding half to even. Independent of the bit-vector kernels.
int plainTokenSetRatio(const QString& a, const QString& b) {
    // Splits at blanks by hand and drops empty pieces, so runs of blanks left by punctuation add
    // no empty word. The std::set removes repeats and sorts by code point, the order in which the
    // words are joined later.
    auto words = [](const QString& text) {
        const std::u32string n = sim::normalizeForTokens(sim::toCodePoints(text));
        std::set<std::u32string> out;
        size_t i = 0;
        while (i < n.size()) {
            size_t j = n.find(U' ', i);
            if (j == std::u32string::npos) j = n.size();
            if (j > i) out.insert(n.substr(i, j - i));
            i = j + 1;
        }
        return out;
    };
    const std::set<std::u32string> wa = words(a), wb = words(b);
    // A text with no words left scores 0, even against another such text; this has to precede the
    // subset rule below.
    if (wa.empty() || wb.empty()) return 0;
    // Puts a single blank between words. Testing whether the result is still empty is enough to
    // spot the first word, since no word is empty.
    auto join = [](const std::vector<std::u32string>& ws) {
        std::u32string out;
        for (const auto& w : ws) out += (out.empty() ? U"" : U" ") + w;
        return out;
    };
    std::vector<std::u32string> i, oa, ob;
    // These algorithms need sorted input, which std::set gives, and their output stays sorted, so
    // the joined strings need no sort of their own. The results are the shared words, those only
    // in the first text and those only in the second.
    std::set_intersection(wa.begin(), wa.end(), wb.begin(), wb.end(), std::back_inserter(i));
    std::set_difference(wa.begin(), wa.end(), wb.begin(), wb.end(), std::back_inserter(oa));
    std::set_difference(wb.begin(), wb.end(), wa.begin(), wa.end(), std::back_inserter(ob));
    // One set lies inside the other and they share a word, so the shared part equals one whole
    // side and that comparison is a perfect match.
    if (!i.empty() && (oa.empty() || ob.empty())) return 100;
    const std::u32string si = join(i), sa = join(oa), sb = join(ob);
    // The blank is added only when there is a shared part; a leading blank would lengthen both
    // sides and count as a common character.
    const std::u32string ia = si.empty() ? sa : si + U" " + sa, ib = si.empty() ? sb : si + U" " + sb;
    // Longest common subsequence with a single row. Before cell j is overwritten it still holds
    // the value of the previous row, which is saved in up and becomes the diagonal for the next
    // cell.
    auto lcs = [](const std::u32string& x, const std::u32string& y) {
        std::vector<int> row(y.size() + 1, 0);
        for (char32_t c : x) {
            int diagonal = 0;
            for (size_t j = 1; j <= y.size(); ++j) {
                const int up = row[j];
                row[j] = c == y[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
                diagonal = up;
            }
        }
        return qint64(row[y.size()]);
    };
    // A ratio kept as an exact fraction of whole numbers, so that comparing and rounding see no
    // floating-point error.
    struct R {
        qint64 num, den;
    };
    auto sim2 = [&](const std::u32string& x, const std::u32string& y) {
        // Two empty strings would give the denominator 0; the fraction 0 / 1 keeps the comparison
        // below valid.
        return x.size() + y.size() == 0 ? R{0, 1} : R{200 * lcs(x, y), qint64(x.size() + y.size())};
    };
    R best = sim2(si, ia);
    // Fractions are compared by cross-multiplying, which holds because the denominators are
    // positive. Without shared words the two ratios against the empty shared part are 0, and the
    // one between the full strings decides.
    for (const R& r : {sim2(si, ib), sim2(ia, ib)})
        if (r.num * best.den > best.num * r.den) best = r;
    // Rounding comes last, once the largest fraction is known, so it happens a single time and on
    // the exact value.
    return sim::roundHalfEven(best.num, best.den);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row and reads the columns by name.
class TestSimilarity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gestaltAgainstReference_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("matches");
        QTest::addColumn<double>("ratio");
        QFile f(test::dataPath(QStringLiteral("similarity/gestalt_reference.jsonl")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        int line = 0;
        while (!f.atEnd()) {
            const QByteArray bytes = f.readLine();
            ++line;
            if (bytes.trimmed().isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(bytes).object();
            // The line number in the file is part of the row name, so a failing row can be found
            // in the data file even when tags repeat.
            const QByteArray name = o.value(QLatin1String("tag")).toString().toUtf8() + " #" + QByteArray::number(line);
            QTest::newRow(name.constData()) << o.value(QLatin1String("a")).toString()
                                            << o.value(QLatin1String("b")).toString()
                                            << o.value(QLatin1String("matches")).toInt()
                                            << o.value(QLatin1String("ratio")).toDouble();
        }
        // Guards against an empty or cut-off data file, with which the test would pass on few or
        // no rows. Blank lines are counted too.
        QVERIFY(line > 1000);
    }

    void gestaltAgainstReference() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, matches);
        QFETCH(double, ratio);
        // The whole-number match count is compared before the ratio, so a failure here points to
        // the block matching and not to the division that follows it.
        QCOMPARE(sim::gestaltMatches(sim::toCodePoints(a), sim::toCodePoints(b)), qsizetype(matches));
        QCOMPARE(sim::gestaltRatio(a, b), ratio);  // the same double, not just a close one
    }

    void tokenSetRatio_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // One word set inside the other, sharing a word.
        QTest::newRow("subset") << "Hello world" << "Hello world again" << 100;
        // Both texts normalise to the set of "hello" and "world"; letter case, order and the
        // doubled blank leave no trace in it.
        QTest::newRow("same set, other order and punctuation") << "hello,world" << "World  HELLO!" << 100;
        QTest::newRow("digits are words") << "Route 66" << "route 66!" << 100;
        // Nothing left after normalising.
        QTest::newRow("empty") << "" << "abc" << 0;
        QTest::newRow("punctuation only") << "!!! ..." << "abc" << 0;
        QTest::newRow("Latin-1 letter deleted, not blanked") << "é" << "e" << 0;
        // Deleting the letter gives "mller", one word; replacing it by a blank would give the two
        // words "m" and "ller" and a ratio below 100.
        QTest::newRow("Latin-1 inside a word") << "Müller café" << "mller caf" << 100;
        QTest::newRow("superscript two is Latin-1") << "x²" << "x" << 100;
        // The numeral is one code point and is not spelled out as letters; if it were, the two
        // sets would be equal and score 100.
        QTest::newRow("letter number is not a digit") << u(U"\u216B") << "xii" << 0;
        // The mark is blanked and so leaves the word "e" alone; if it stayed, the first text would
        // be two characters long and score 67.
        QTest::newRow("combining mark becomes a blank") << u(U"e\u0301") << "e" << 100;
        // No shared word: 200 * LCS(A, B) / (|A| + |B|).
        QTest::newRow("one letter differs") << "abc" << "abd" << 67;                 // 400/6
        QTest::newRow("12.5 rounds down to even") << "abcdefgh" << "ijklmnoa" << 12;  // 200/16
        QTest::newRow("37.5 rounds up to even") << "abcdefgh" << "abcxyzuv" << 38;    // 600/16
        QTest::newRow("62.5 rounds down to even") << "abcdefgh" << "abcdexyz" << 62;  // 1000/16
        // Shared word "a": I+A = "a b", I+B = "a c"; sim(I, I+A) = 50, sim(I+A, I+B) = 400/6.
        QTest::newRow("shared word") << "a b" << "a c" << 67;
        QTest::newRow("shared word, text order irrelevant") << "b a" << "c,a" << 67;
        // sim(I, I+A) wins: I = "alpha beta gamma" (16), I+A = 18 characters: 3200/34 = 94.1.
        QTest::newRow("shared words dominate") << "alpha beta gamma x" << "gamma beta alpha zzzzzzzzzzzzzzzzzzzz" << 94;
        // Words sorted before joining: A = "aa zz", B = "aa1 zz1", LCS 5 of 12.
        QTest::newRow("words sorted") << "zz aa" << "aa1 zz1" << 83;
        // Sorted by code point, not UTF-16 unit: A = "ａａ 𝐚𝐚" (U+FF41 < U+1D41A), B = "ａａ𝐚𝐚":
        // LCS 4 of 5 + 4 code points.
        QTest::newRow("code point order and length") << u(U"\U0001D41A\U0001D41A \uFF41\uFF41")
                                                     << u(U"\uFF41\uFF41\U0001D41A\U0001D41A") << 89;
        // Lower-casing: final sigma, and dotted capital I becoming two characters.
        QTest::newRow("final sigma") << u(U"\u039F\u0394\u039F\u03A3") << u(U"\u03BF\u03B4\u03BF\u03C2") << 100;
        // Before a letter the capital sigma lowers to the ordinary U+03C3; the final form U+03C2
        // belongs to the end of a word, as in the row above.
        QTest::newRow("sigma before a letter") << u(U"\u03A3\u0391") << u(U"\u03C3\u03B1") << 100;
        // The dotted capital lowers to "i" and U+0307, so the first side has 9 characters, the
        // second 8, and all 8 are common: 200 * 8 / 17.
        QTest::newRow("dotted capital I") << u(U"\u0130stanbul") << "istanbul" << 94;  // 1600/17
    }

    void tokenSetRatio() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(sim::tokenSetRatio(a, b), expected);
        // The token-set ratio doesn't depend on the order of its arguments, so the swapped call
        // must agree; the sequence ratio has no such symmetry, as the pairScore rows show.
        QCOMPARE(sim::tokenSetRatio(b, a), expected);
    }

    // Random pairs of every size, up to patterns of several 64-bit words, against the definition:
    // ASCII, and letters beyond it (Greek with its sigmas, CJK, astral, dotted I) that take the
    // scorer's other character tables.
    void tokenSetRatioAgainstDefinition_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QString>("syllables");
        QTest::newRow("ASCII") << quint32(5) << QStringLiteral("ka lo mi ne su ta ri po vo el an is");
        QTest::newRow("beyond Latin-1") << quint32(6)
                                        << u(U"κα λο Σ ΟΣ 字 词 句 𝐚 𝐛 İ ı ka é-mi ʰa");
    }

    void tokenSetRatioAgainstDefinition() {
        QFETCH(quint32, seed);
        QFETCH(QString, syllables);
        // The generator starts afresh from the row's seed, so each row draws the same pairs
        // whether it is run alone or with the other.
        QRandomGenerator rng(seed);
        const QStringList pieces = syllables.split(QLatin1Char(' '));
        for (int round = 0; round < 400; ++round) {
            auto text = [&](int words) {
                QStringList out;
                for (int w = 0; w < words; ++w) {
                    QString word;
                    // The number of syllables is drawn once, in the loop's first clause; drawing
                    // it in the condition would change the limit on each pass.
                    for (int k = 0, n = 1 + rng.bounded(4); k < n; ++k) word += pieces[rng.bounded(int(pieces.size()))];
                    out.append(word);
                }
                return out.join(QLatin1Char(rng.bounded(6) ? ' ' : ','));
            };
            // The first 200 rounds stay at up to 12 words, where short sets and subsets are
            // common; later rounds go up to 90 words, so the patterns span several machine words.
            const QString a = text(1 + rng.bounded(round < 200 ? 12 : 90));
            // One time in three b is a plus two words, which makes a's words a subset of b's and
            // exercises the rule that gives 100.
            QString b = rng.bounded(3) ? text(1 + rng.bounded(round < 200 ? 12 : 90)) : a + QLatin1Char(' ') + text(2);
            // The cut may fall inside a word, and the first new word is glued to what is left, so
            // b gets a word that only partly resembles one of a's.
            if (rng.bounded(4) == 0) b = a.left(rng.bounded(int(a.size()) + 1)) + text(3);
            QCOMPARE(sim::tokenSetRatio(a, b), plainTokenSetRatio(a, b));
        }
    }

    // With a minimum, a kernel answers -1 only when the exact value is below it, and otherwise
    // gives the exact value: the search relies on both halves.
    void kernelsStopOnlyWhenOutOfReach() {
        using namespace sim::detail;
        QRandomGenerator rng(11);
        // Ids are drawn below the alphabet size, the same limit that is handed to the kernels as
        // the bound on ids. A small alphabet gives many matches, a large one few.
        auto ids = [&](int n, int alphabet) {
            std::vector<Id> out;
            for (int i = 0; i < n; ++i) out.push_back(Id(rng.bounded(alphabet)));
            return out;
        };
        BitPattern pattern;
        GestaltMatcher matcher;
        for (int round = 0; round < 300; ++round) {
            const int alphabet = 2 + rng.bounded(12);
            const std::vector<Id> a = ids(1 + rng.bounded(300), alphabet), b = ids(1 + rng.bounded(300), alphabet);
            pattern.assign(a.data(), int(a.size()), Id(alphabet));
            // Called without a minimum, both kernels run to the end, and these values are the
            // yardstick for the calls with a minimum below.
            const int lcs = lcsLength(pattern, b.data(), int(b.size()));
            const int m = matcher.matches(a.data(), int(a.size()), b.data(), int(b.size()), Id(alphabet));
            // The limit is one above the shorter length, a minimum no pair can reach, so stopping
            // at once is tried as well. The random step saves time, but the first minimum is
            // always 1.
            for (int t = 1; t <= int(std::min(a.size(), b.size())) + 1; t += 1 + rng.bounded(7)) {
                const int cut = lcsLength(pattern, b.data(), int(b.size()), t);
                // An exact value below the minimum is accepted too: a kernel may finish without
                // having noticed that the minimum was out of reach. What it may not do is give up
                // on a value that reaches it.
                QVERIFY(cut == -1 ? lcs < t : cut == lcs);
                const int g = matcher.matches(a.data(), int(a.size()), b.data(), int(b.size()), Id(alphabet), t);
                QVERIFY(g == -1 ? m < t : g == m);
            }
        }
        // The token-set ratio with every threshold, on word sets built as the search builds them.
        const QStringList syllables = QStringLiteral("ka lo mi ne su ta ri po").split(QLatin1Char(' '));
        for (int round = 0; round < 150; ++round) {
            auto text = [&](int words) {
                QStringList out;
                for (int w = 0; w < words; ++w)
                    out.append(syllables[rng.bounded(int(syllables.size()))] + syllables[rng.bounded(int(syllables.size()))]);
                return out.join(QLatin1Char(' '));
            };
            // One time in three y holds all of x's words and two more, so the exact ratio is 100
            // and no minimum up to 100 may stop it.
            const QString x = text(1 + rng.bounded(50)), y = rng.bounded(3) ? text(1 + rng.bounded(50)) : x + QStringLiteral(" kaka lolo");
            // Must outlive the sets and the query below, since the sets point into its sides.
            const WordTexts prepared = wordTexts({x, y});
            const TokenSet tx = prepared.sides[0].set(), ty = prepared.sides[1].set();
            const Vocabulary& vocabulary = prepared.vocabulary;
            TokenSetQuery query;
            // The 0 is the id of the blank between words and 27 the number of ids in use: the
            // blank and the letters 1 to 26.
            query.assign(tx, vocabulary, 0, 27);
            const int exact = query.score(ty);
            // Ties the prepared word sets to the public function first; the exact score can then
            // serve as the measure for the thresholds below.
            QCOMPARE(exact, sim::tokenSetRatio(x, y));
            // Goes one past the highest possible ratio, so a threshold that even equal texts miss
            // is covered.
            for (int t = 1; t <= 101; ++t) {
                const int cut = query.score(ty, t);
                QVERIFY2(cut == -1 ? exact < t : cut == exact, qPrintable(QStringLiteral("threshold %1: %2 vs %3").arg(t).arg(cut).arg(exact)));
            }
        }
        for (int round = 0; round < 200; ++round) {
            auto text = [&](int words) {
                QStringList out;
                for (int w = 0; w < words; ++w)
                    out.append(syllables[rng.bounded(int(syllables.size()))] + syllables[rng.bounded(int(syllables.size()))]);
                return out.join(QLatin1Char(' '));
            };
            const QString x = text(1 + rng.bounded(60)), y = text(1 + rng.bounded(60));
            const int exact = sim::tokenSetRatio(x, y);
            // With a single candidate the search has nothing to prefer, yet it must report the
            // exact ratio and not one of the bounds it prunes with.
            const sim::SearchOutcome probe = sim::findBestMatches({x}, {y});
            QCOMPARE(probe.best[0].score.fuzz, exact);
            // A rival scored first sets the bar; the search must still find y when it is better.
            const QString rival = text(1 + rng.bounded(60));
            // The rival takes index 0, so on equal averages the expected answer is 0: a later
            // candidate has to be strictly better to win.
            const sim::SearchOutcome two = sim::findBestMatches({x}, {rival, y});
            const sim::PairScore sr = sim::scorePair(x, rival), sy = sim::scorePair(x, y);
            QCOMPARE(two.best[0].candidate, qsizetype(sy.average > sr.average ? 1 : 0));
        }
    }

    // Each pair's bounds are the ones its own numbers give, on every processor, wherever the pair
    // lies in the block: in the four-wide part or in the tail worked one pair at a time.
    void cheapBoundsOfOnePair_data() {
        using sim::detail::CheapBlock;
        QTest::addColumn<int>("l1");
        QTest::addColumn<int>("l2");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("overlap");
        QTest::addColumn<int>("sharedBound");
        QTest::addColumn<int>("matchBound");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("fuzz");
        QTest::addColumn<double>("sequence");
        // Without words the token-set bound is 0, while the sequence bound still counts
        // characters: 2 * 3 / 10 is 60 percent.
        QTest::newRow("no words") << 10 << 10 << int(CheapBlock::kNoWords) << 5 << 10 << 3 << 10 << 0 << 60.0;
        QTest::newRow("one set may hold the other") << 10 << 30 << int(CheapBlock::kMayContain) << 1 << 0 << 4 << 10 << 100 << 80.0;
        // A total of 0 means two empty texts, and they count as fully alike: the sequence bound is
        // 100 by rule, not by division.
        QTest::newRow("two empty texts") << 1 << 1 << int(CheapBlock::kMayContain) << 0 << 0 << 0 << 0 << 100 << 100.0;
        // The overlap gives 200 * 6 / 24 = 50 and the matches 2 * 7 / 20 = 70 percent.
        QTest::newRow("nothing shared") << 10 << 14 << int(CheapBlock::kNoneShared) << 6 << 10 << 7 << 20 << 50 << 70.0;
        QTest::newRow("a half rounds up") << 7 << 9 << int(CheapBlock::kNoneShared) << 1 << 7 << 1 << 3 << 13 << 200.0 / 3;
        // 400 / 9 is 44.4 and becomes 44, the counterpart to the 12.5 in the row above, which
        // becomes 13.
        QTest::newRow("below a half rounds down") << 4 << 5 << int(CheapBlock::kNoneShared) << 2 << 4 << 0 << 7 << 44 << 0.0;
        // Holds the same numbers as the next row and differs only in kind, so the step from 40 to
        // 82 comes from the shared-word part alone.
        QTest::newRow("nothing shared ignores the shared words") << 10 << 30 << int(CheapBlock::kNoneShared) << 8 << 20 << 9 << 40 << 40 << 45.0;
        QTest::newRow("shared words raise the bound") << 10 << 30 << int(CheapBlock::kMayShare) << 8 << 20 << 9 << 40 << 82 << 45.0;
        // The limit of 3 is now the smallest term: 600 / 13 rounds to 46, still above the 40 from
        // the overlap.
        QTest::newRow("shared words within their own bound") << 10 << 30 << int(CheapBlock::kMayShare) << 8 << 3 << 9 << 40 << 46 << 45.0;
        // The query's joined length of 2 leaves 2 - 2 = 0 characters for a shared word, so only
        // the overlap counts: 400 / 8 = 50.
        QTest::newRow("no room for a shared word") << 2 << 6 << int(CheapBlock::kMayShare) << 2 << 2 << 1 << 8 << 50 << 25.0;
        // Only the token-set bound is capped. The numbers are beyond what real texts give, and the
        // sequence bound passes 100 uncut.
        QTest::newRow("never above 100") << 5 << 5 << int(CheapBlock::kNoneShared) << 10 << 5 << 10 << 10 << 100 << 200.0;
    }

    void cheapBoundsOfOnePair() {
        using namespace sim::detail;
        QFETCH(int, l1);
        QFETCH(int, l2);
        QFETCH(int, kind);
        QFETCH(int, overlap);
        QFETCH(int, sharedBound);
        QFETCH(int, matchBound);
        QFETCH(int, total);
        QFETCH(int, fuzz);
        QFETCH(double, sequence);
        // The plain formula is checked against the hand-worked number first, because the random
        // test that follows uses it as its reference.
        QCOMPARE(plainFuzzBound(l1, l2, kind, overlap, sharedBound), fuzz);
        auto block = std::make_unique<CheapBlock>();
        CheapBlock& c = *block;
        c.count = 7;  // four pairs side by side, then three alone
        for (const bool wide : {false, true}) {
            // The wide path is entered only where the processor has AVX2; elsewhere the
            // one-at-a-time path alone is checked.
            if (wide && !hasAvx2()) continue;
            // These are the first and last place of the four-wide part and the first and last of
            // the three-pair tail, where an index that is off by one would show.
            for (const int at : {0, 3, 4, 6}) {
                // The other pairs hold numbers of another kind, so a pair read from its neighbour shows.
                for (int i = 0; i < c.count; ++i) {
                    const bool mine = i == at;
                    c.candidate[i] = std::uint32_t(i);
                    c.joined[i] = mine ? l2 : 3;
                    c.kind[i] = mine ? kind : int(CheapBlock::kMayShare);
                    c.overlap[i] = mine ? overlap : 3;
                    c.shared[i] = mine ? sharedBound : 1;
                    c.matchBound[i] = mine ? matchBound : 1;
                    c.total[i] = mine ? total : 9;
                }
                cheapRatios(l1, c, wide);
                const QString where = QStringLiteral("%1, pair %2 of %3").arg(wide ? "four at a time" : "one at a time").arg(at).arg(c.count);
                QVERIFY2(c.fuzz[at] == fuzz, qPrintable(where + QStringLiteral(": token-set bound %1").arg(c.fuzz[at])));
                // The comparison is relative, which forgives the last digits of a value such as
                // 200.0 / 3, but an expected 0 is met only by 0 itself.
                QVERIFY2(qFuzzyCompare(c.sequence[at], sequence), qPrintable(where + QStringLiteral(": sequence bound %1").arg(c.sequence[at])));
            }
        }
    }

    // Blocks of random numbers, one pair at a time on every processor, against each pair's bounds
    // worked out on their own.
    void cheapBoundsOnePairAtATime() {
        using namespace sim::detail;
        QRandomGenerator rng(37);
        auto block = std::make_unique<CheapBlock>();
        for (int round = 0; round < 400; ++round) {
            CheapBlock& c = *block;
            const int l1 = randomCheapBlock(rng, round, c);
            cheapRatios(l1, c, false);
            for (int i = 0; i < c.count; ++i) {
                // Multiplies and divides in a fixed order. The result is compared bit by bit, so
                // regrouping the terms, for example multiplying by 200 first, could change the
                // last bit and fail the test.
                const double sequence = c.total[i] == 0 ? 100.0 : 2.0 * c.matchBound[i] / c.total[i] * 100;
                QVERIFY2(c.fuzz[i] == plainFuzzBound(l1, c, i), qPrintable(describeCheapPair(round, l1, c, i)));
                QVERIFY2(std::memcmp(&c.sequence[i], &sequence, sizeof(double)) == 0, qPrintable(describeCheapPair(round, l1, c, i)));
            }
        }
    }

    // The cheap bounds four pairs at a time must equal those one pair at a time to the last bit:
    // the pass keeps its results exact by the same arithmetic on both paths.
    void cheapBoundsFourAtATime() {
        using namespace sim::detail;
        if (!hasAvx2()) TESS_SKIP("this processor has no four-at-a-time path");
        QRandomGenerator rng(31);
        auto wide = std::make_unique<CheapBlock>(), narrow = std::make_unique<CheapBlock>();
        for (int round = 0; round < 400; ++round) {
            CheapBlock& c = *wide;
            // The block is filled once and copied before either path runs, so both start from the
            // same numbers and can't see each other's results.
            const int l1 = randomCheapBlock(rng, round, c);
            *narrow = c;
            cheapRatios(l1, *wide, true);
            cheapRatios(l1, *narrow, false);
            for (int i = 0; i < c.count; ++i) {
                QVERIFY2(wide->fuzz[i] == narrow->fuzz[i], qPrintable(describeCheapPair(round, l1, c, i)));
                // Comparing the bytes is stricter than ==, which would let 0.0 and -0.0 pass as
                // equal.
                QVERIFY2(std::memcmp(&wide->sequence[i], &narrow->sequence[i], sizeof(double)) == 0,
                         qPrintable(describeCheapPair(round, l1, c, i)));
            }
        }
    }

    // Pairs scanned side by side, of unequal lengths and with their own thresholds, give what each
    // pair gives alone: a lane that stops early must not take its neighbours with it.
    void lanesAgreeWithSinglePairs() {
        using namespace sim::detail;
        QRandomGenerator rng(23);
        BitPattern pattern;
        // One dense pattern for all rounds: each must clear the rows of the one before, whose
        // width differed.
        DensePattern dense;
        int denseRounds = 0;
        for (int round = 0; round < 600; ++round) {
            const int alphabet = 2 + rng.bounded(20);
            // Up to nine words: the widest dense lanes and beyond them.
            std::vector<Id> a(size_t(1 + rng.bounded(round % 2 ? 260 : 580)));
            for (Id& c : a) c = Id(rng.bounded(alphabet));
            pattern.assign(a.data(), int(a.size()), Id(alphabet));
            const bool isDense = dense.assign(a.data(), int(a.size()), Id(alphabet));
            // The dense form takes at most 512 ids, eight words of 64 bits, and reports by its
            // return value whether the text fitted. Longer texts are checked on the ordinary lanes
            // only.
            QCOMPARE(isDense, a.size() <= 512);
            denseRounds += isDense;
            // The dense lanes take any number of texts (the wide ones eight at a time); the others up
            // to four.
            constexpr int kMost = 2 * 8 + 1;
            const int count = 1 + rng.bounded(kMost);
            std::vector<std::vector<Id>> texts;
            texts.resize(size_t(count));
            const Id* starts[kMost];
            int lengths[kMost], atLeast[kMost], common[kMost], commonDense[kMost], commonWide[kMost];
            for (int l = 0; l < count; ++l) {
                // Now and then an empty text, or no minimum at all.
                texts[size_t(l)].resize(size_t(rng.bounded(12) == 0 ? 0 : 1 + rng.bounded(300)));
                for (Id& c : texts[size_t(l)]) c = Id(rng.bounded(alphabet));
                starts[l] = texts[size_t(l)].data();
                lengths[l] = int(texts[size_t(l)].size());
                // Up to one above the shorter length, so some lanes have a minimum they can't
                // reach and may stop while their neighbours go on. An empty text with a minimum of
                // 1 is such a lane.
                atLeast[l] = rng.bounded(10) == 0 ? 0 : 1 + rng.bounded(std::min<int>(int(a.size()), lengths[l]) + 1);
            }
            // The ordinary lanes take at most kLcsLanes texts per call, so the arrays are walked
            // in groups and the last group may be smaller.
            for (int first = 0; first < count; first += kLcsLanes)
                lcsLengths(pattern, starts + first, lengths + first, atLeast + first, std::min(kLcsLanes, count - first),
                           common + first, nullptr);
            if (isDense) {
                lcsLengths(dense, starts, lengths, atLeast, count, commonDense, nullptr, false);
                // Without AVX2 the narrow results are copied over, so the wide check below has
                // defined values to read and simply repeats the dense one.
                if (hasAvx2()) lcsLengths(dense, starts, lengths, atLeast, count, commonWide, nullptr, true);
                else std::copy_n(commonDense, count, commonWide);
            }
            for (int l = 0; l < count; ++l) {
                // Each text is scanned alone without a minimum, so this is the exact length
                // whatever its neighbours did.
                const int alone = lcsLength(pattern, starts[l], lengths[l]);
                const QString where = QStringLiteral("round %1 lane %2 (at least %3, alone %4)")
                                          .arg(round).arg(l).arg(atLeast[l]).arg(alone);
                QVERIFY2(common[l] == -1 ? alone < atLeast[l] : common[l] == alone, qPrintable(where));
                if (!isDense) continue;
                QVERIFY2(commonDense[l] == -1 ? alone < atLeast[l] : commonDense[l] == alone,
                         qPrintable(where + QStringLiteral(" dense: %1").arg(commonDense[l])));
                QVERIFY2(commonWide[l] == -1 ? alone < atLeast[l] : commonWide[l] == alone,
                         qPrintable(where + QStringLiteral(" wide: %1").arg(commonWide[l])));
            }
        }
        // The 300 odd rounds use at most 260 ids and are always dense, so passing 300 proves that
        // some of the longer, even rounds went through the dense lanes as well.
        QVERIFY(denseRounds > 300);

        const QStringList syllables = QStringLiteral("ka lo mi ne su ta ri po").split(QLatin1Char(' '));
        auto text = [&](int words) {
            QStringList out;
            for (int w = 0; w < words; ++w)
                out.append(syllables[rng.bounded(int(syllables.size()))] + syllables[rng.bounded(int(syllables.size()))]);
            return out.join(QLatin1Char(' '));
        };
        // Half the rounds on the vector lanes, eight at a time, where the processor has them.
        for (int round = 0; round < 300; ++round) {
            const bool wide = round % 2 == 1 && hasAvx2();
            const int count = wide ? TokenSetQuery::kWideLanes : TokenSetQuery::kLanes;
            // The first text becomes the query and the others its candidates, which is why
            // candidate l is found at side l + 1 below.
            QStringList texts{text(1 + rng.bounded(40))};
            for (int l = 0; l < count; ++l) texts.append(text(1 + rng.bounded(40)));
            const WordTexts prepared = wordTexts(texts);
            const Vocabulary& vocabulary = prepared.vocabulary;
            const std::vector<WordTexts::Side>& sides = prepared.sides;
            // Two queries are set up from the same text: one runs the lanes and the other gives
            // the exact scores, so what the lanes leave behind can't colour the reference.
            TokenSetQuery query, single;
            query.assign(sides[0].set(), vocabulary, 0, 27);
            single.assign(sides[0].set(), vocabulary, 0, 27);
            // Sized for the wide case, the larger of the two counts in use; the waiting list holds
            // pointers into this array, so it must not move before the scan is done.
            TokenLane lanes[TokenSetQuery::kWideLanes];
            TokenLane* waiting[TokenSetQuery::kWideLanes];
            int answers[TokenSetQuery::kWideLanes], minimum[TokenSetQuery::kWideLanes], scanned = 0;
            for (int l = 0; l < count; ++l) {
                minimum[l] = rng.bounded(101);
                answers[l] = query.start(sides[size_t(l) + 1].set(), minimum[l], -1, lanes[l]);
                // Some pairs are settled at the start and never scanned. Only the others are
                // listed, packed together, so the scan may get fewer lanes than there are
                // candidates, or none.
                if (answers[l] == TokenSetQuery::kNeedsScan) waiting[scanned++] = &lanes[l];
            }
            query.scanLanes(waiting, scanned, wide);
            for (int l = 0; l < count; ++l) {
                // A lane is finished only if it was scanned; for the rest the answer from the
                // start already stands.
                const int got = answers[l] == TokenSetQuery::kNeedsScan ? TokenSetQuery::finish(lanes[l]) : answers[l];
                const int exact = single.score(sides[size_t(l) + 1].set());
                QVERIFY2(got == -1 ? exact < minimum[l] : got == exact,
                         qPrintable(QStringLiteral("round %1 lane %2%6: %3 vs %4 (minimum %5)")
                                        .arg(round).arg(l).arg(got).arg(exact).arg(minimum[l])
                                        .arg(wide ? QStringLiteral(" wide") : QString())));
            }
        }
    }

    void normalization_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The comma and the blank after it each become one blank, and the two are not merged. The
        // ends are trimmed.
        QTest::newRow("trim and blank") << "  Hello, World!  " << "hello  world";
        // The no-break space U+00A0 is deleted like the accented letters and doesn't part words,
        // although it is a kind of blank.
        QTest::newRow("Latin-1 deleted") << u(U"a\u00A0b\u00E9c\u00FF") << "abc";
        QTest::newRow("beyond Latin-1 kept") << u(U"\u0100\u0153") << u(U"\u0101\u0153");
        QTest::newRow("tab and line break") << "a\tb\nc" << "a b c";
        QTest::newRow("astral letter kept") << u(U"\U0001D400x") << u(U"\U0001D400x");
        // The mark U+0307 made by lower-casing is kept, while a combining mark in the input
        // becomes a blank, so blanking has to come before lower-casing.
        QTest::newRow("dotted I") << u(U"\u0130") << u(U"i\u0307");
        // A digit is no letter, so the sigma before it ends the word and takes the final form
        // U+03C2.
        QTest::newRow("final sigma before digit") << u(U"\u0391\u03A31") << u(U"\u03B1\u03C21");
    }

    void normalization() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::u32string n = sim::normalizeForTokens(sim::toCodePoints(text));
        QCOMPARE(QString::fromUcs4(n.data(), qsizetype(n.size())), expected);
    }

    void pairScore_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("fuzz");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("average");
        QTest::addColumn<int>("indicator");
        // The 11 characters of the first text all match: 22 / 28 is 78.57 percent, and the average
        // with 100 is 89.29.
        QTest::newRow("worked example") << "Hello world" << "Hello world again" << 100 << "78.57" << "89.29" << 89;
        // Not symmetric: with "bac" first its "b" starts the first block and "c" follows to the
        // right (M = 2); with "cbc" first its leading "c" matches the last "c" of "bac" (M = 1).
        QTest::newRow("asymmetric, bac first") << "bac" << "cbc" << 67 << "66.67" << "66.83" << 66;
        // The average uses the token-set ratio after rounding: (67 + 33.33) / 2 is 50.17, where
        // the unrounded 66.67 would give 50.00.
        QTest::newRow("asymmetric, cbc first") << "cbc" << "bac" << 67 << "33.33" << "50.17" << 50;
        QTest::newRow("no common character") << "abc" << "xyz" << 0 << "0.00" << "0.00" << 0;
    }

    void pairScore() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, fuzz);
        QFETCH(QString, sequence);
        QFETCH(QString, average);
        QFETCH(int, indicator);
        const sim::PairScore s = sim::scorePair(first, second);
        QCOMPARE(s.fuzz, fuzz);
        QCOMPARE(sim::formatTwoDecimals(s.sequence), sequence);
        QCOMPARE(sim::formatTwoDecimals(s.average), average);
        // The row with average 66.83 expects 66, so the indicator drops the fraction; rounding to
        // the nearest would give 67.
        QCOMPARE(sim::indicatorValue(s.average), indicator);
    }

    void rounding_data() {
        QTest::addColumn<qint64>("num");
        QTest::addColumn<qint64>("den");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.5") << qint64(1) << qint64(2) << 0;
        QTest::newRow("1.5") << qint64(3) << qint64(2) << 2;
        QTest::newRow("2.5") << qint64(5) << qint64(2) << 2;
        QTest::newRow("66.67") << qint64(400) << qint64(6) << 67;
        QTest::newRow("66.4") << qint64(332) << qint64(5) << 66;
        // The tie at 99.5 goes to the even neighbour 100, so a ratio just short of perfect can
        // still be shown as 100.
        QTest::newRow("99.5") << qint64(199) << qint64(2) << 100;
        QTest::newRow("whole") << qint64(300) << qint64(3) << 100;
    }

    void rounding() {
        QFETCH(qint64, num);
        QFETCH(qint64, den);
        QFETCH(int, expected);
        QCOMPARE(sim::roundHalfEven(num, den), expected);
        // Checks the shortcut that tells whether a fraction rounds below a threshold against
        // rounding first and comparing afterwards. For 5 / 2, which rounds to 2, it must say no at
        // 0, 1 and 2 and yes at 3 and 4.
        for (int t = expected - 2; t <= expected + 2; ++t)
            QCOMPARE(sim::detail::roundsBelow({num, den}, t), expected < t);
    }

    void twoDecimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // 0.125 and 0.375 have exact binary forms, so they are true ties and go to the even last
        // digit: 0.12 here and 0.38 in the next row.
        QTest::newRow("binary tie to even") << 0.125 << "0.12";
        QTest::newRow("binary tie up to even") << 0.375 << "0.38";
        QTest::newRow("just below a decimal tie") << 1.005 << "1.00";  // 1.00499999999999989...
        QTest::newRow("whole") << 100.0 << "100.00";
    }

    void twoDecimals() {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(sim::formatTwoDecimals(value), expected);
    }

    // The pruned, threaded search must find what scoring every pair finds, ties included.
    void searchEqualsEveryPair_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("candidates");
        QTest::newRow("one thread") << quint32(1) << 1 << 60 << 300;
        QTest::newRow("four threads") << quint32(2) << 4 << 80 << 400;
        QTest::newRow("more threads than queries") << quint32(3) << 8 << 3 << 200;
        QTest::newRow("few candidates") << quint32(4) << 2 << 50 << 5;
    }

    void searchEqualsEveryPair() {
        QFETCH(quint32, seed);
        QFETCH(int, threads);
        QFETCH(int, queries);
        QFETCH(int, candidates);
        QRandomGenerator rng(seed);
        QList<QString> units = sentences(rng, candidates);
        // Long texts trigger the popular-character rule; duplicates and exact ties must go to the
        // earliest candidate.
        units.append(QString(QStringLiteral("the file is open and the file is saved ")).repeated(6));
        // An exact copy of the first unit at a later place: a row that matches both must report
        // the earlier one.
        units.append(units.first());
        // This unit and the empty one below have no words, so their token-set ratio is 0 and only
        // the sequence part can tell them apart from others.
        units.append(QStringLiteral("!!!"));
        units.append(QString());
        // Many distinct words: patterns wider than four 64-bit words.
        QStringList many;
        // 7919 and 1000 have no common factor, so the 70 numbers are all different, and they come
        // in scattered order: 0, 919, 838 and so on.
        for (int i = 0; i < 70; ++i) many.append(QStringLiteral("w%1x").arg(i * 7919 % 1000));
        units.append(many.join(QLatin1Char(' ')));
        // The units serve as seeds, so about a third of the rows are near copies with a clear best
        // match, while the rest have to be decided among weak ones.
        QList<QString> rows = sentences(rng, queries, units);
        rows.append(QString(QStringLiteral("the file was open and the file was saved ")).repeated(7));
        rows.append(QStringLiteral("..."));
        rows.append(rows.first());
        rows.append(QString());
        // Keeps 65 of the 70 words and adds two others, so a large part is shared while both sides
        // still have words of their own.
        rows.append(many.mid(5).join(QLatin1Char(' ')) + QStringLiteral(" the file"));
        sim::SearchControl control;
        control.threads = threads;
        const sim::SearchOutcome got = sim::findBestMatches(rows, units, control);
        QVERIFY(!got.cancelled);
        QVERIFY(got.error.isEmpty());
        const QList<sim::BestMatch> expected = scoreEveryPair(rows, units);
        QCOMPARE(got.best.size(), expected.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const auto& g = got.best[r];
            const auto& e = expected[r];
            // Printed before the comparisons, since the first one that fails leaves the test and
            // would show only the numbers. value() gives an empty text if the index is out of
            // range, as with -1.
            if (g.candidate != e.candidate || g.score.average != e.score.average || g.score.fuzz != e.score.fuzz)
                qWarning() << "row" << r << rows[r] << "got" << g.candidate << g.score.average << "expected"
                           << e.candidate << e.score.average << units.value(e.candidate);
            QCOMPARE(g.candidate, e.candidate);
            QCOMPARE(g.score.fuzz, e.score.fuzz);
            QCOMPARE(g.score.sequence, e.score.sequence);
            QCOMPARE(g.score.average, e.score.average);
        }
        QVERIFY(got.stats.pairs > 0);
    }

    // Short texts of a few two-letter words over three letters: character counts come close to
    // the common subsequences, so the cheap bounds are often exact and many averages nearly tie.
    // A token-set bound that forgets the ratio's rounding (half a point) drops a winner here.
    void searchWithTightBounds() {
        // The seed fixes the texts, and with them the close races that this test depends on.
        QRandomGenerator rng(57);
        const QStringList vocabulary = {QStringLiteral("ab"), QStringLiteral("ba"), QStringLiteral("ac"),
                                        QStringLiteral("ca"), QStringLiteral("bc"), QStringLiteral("cb"),
                                        QStringLiteral("aa"), QStringLiteral("bb")};
        auto text = [&] {
            QStringList words;
            for (int i = 0, n = 3 + rng.bounded(5); i < n; ++i) words.append(vocabulary[rng.bounded(vocabulary.size())]);
            return words.join(QLatin1Char(' '));
        };
        QList<QString> units, rows;
        for (int i = 0; i < 400; ++i) units.append(text());
        // Rows equal to a unit are drawn again: an exact copy would win with a full score and
        // leave no near tie to decide.
        while (rows.size() < 400)
            if (QString row = text(); !units.contains(row)) rows.append(row);
        // The reference doesn't depend on the number of threads, so it is worked out once for both
        // runs.
        const QList<sim::BestMatch> expected = scoreEveryPair(rows, units);
        for (int threads : {1, 3}) {
            sim::SearchControl control;
            control.threads = threads;
            const sim::SearchOutcome got = sim::findBestMatches(rows, units, control);
            QVERIFY(got.error.isEmpty());
            QCOMPARE(got.best.size(), rows.size());
            for (qsizetype r = 0; r < rows.size(); ++r) {
                QCOMPARE(got.best[r].candidate, expected[r].candidate);
                QCOMPARE(got.best[r].score.average, expected[r].score.average);
            }
        }
    }

    // More distinct characters than the lanes' row tables take: such texts are scanned one pair
    // at a time, with the same results.
    void searchOverALargeAlphabet() {
        QRandomGenerator rng(31);
        auto text = [&](int length) {
            QString out;
            for (int i = 0; i < length; ++i) {
                // The range runs from U+4E00 to U+9FFF, 20992 values without surrogates, so each
                // unit is a whole character.
                out.append(QChar(char16_t(0x4E00 + rng.bounded(0x5200))));
                if (rng.bounded(6) == 0) out.append(QLatin1Char(' '));
            }
            return out;
        };
        QList<QString> units, rows;
        for (int i = 0; i < 500; ++i) units.append(text(60 + rng.bounded(100)));
        // Even rows begin with 50 characters of a unit and so have a strong match; odd rows are
        // random throughout and are decided by small differences.
        for (int i = 0; i < 12; ++i) rows.append(i % 2 ? text(60) : units[i * 7].left(50) + text(10));
        QSet<QChar> letters;
        for (const QString& u : units)
            for (QChar c : u) letters.insert(c);
        // Makes sure the random texts really hold enough different characters to take the one-pair
        // path that this test is about.
        QVERIFY(letters.size() > 17000);
        const sim::SearchOutcome got = sim::findBestMatches(rows, units);
        const QList<sim::BestMatch> expected = scoreEveryPair(rows, units);
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QCOMPARE(got.best[r].candidate, expected[r].candidate);
            QCOMPARE(got.best[r].score.average, expected[r].score.average);
        }
    }

    void searchWithoutCandidates() {
        // A query without candidates still gets its entry, with the index -1 as the sign that
        // nothing was found.
        const sim::SearchOutcome got = sim::findBestMatches({QStringLiteral("a")}, {});
        QVERIFY(!got.cancelled);
        QCOMPARE(got.best.size(), 1);
        QCOMPARE(got.best[0].candidate, qsizetype(-1));
    }

    void searchReportsProgressAndStops() {
        QRandomGenerator rng(9);
        const QList<QString> units = sentences(rng, 200);
        const QList<QString> rows = sentences(rng, 40, units);
        QList<qsizetype> seen;
        sim::SearchControl control;
        control.threads = 2;
        // The list has no lock, so this relies on progress calls coming one at a time, even with
        // two threads at work. A failed QCOMPARE in here leaves only the callback and not the
        // test.
        control.progress = [&](qsizetype done, qsizetype total) {
            QCOMPARE(total, rows.size());
            seen.append(done);
        };
        const sim::SearchOutcome got = sim::findBestMatches(rows, units, control);
        QVERIFY(!got.cancelled);
        QVERIFY(!seen.isEmpty());
        // The last report must cover all rows, and the check after it lets the count stand still
        // but never fall.
        QCOMPARE(seen.last(), rows.size());
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));

        // Set before the search starts, so the stop doesn't depend on timing. The control holds
        // only a pointer, so the flag has to live until the call returns.
        std::atomic<bool> cancel{true};
        control.cancel = &cancel;
        // Removes the callback, so the cancelled run adds nothing to the list gathered above.
        control.progress = nullptr;
        const sim::SearchOutcome stopped = sim::findBestMatches(rows, units, control);
        QVERIFY(stopped.cancelled);
        // A cancelled search hands back no results at all instead of the rows it had finished, so
        // callers have to look at the flag before they index into best.
        QVERIFY(stopped.best.isEmpty());
    }
};

// The include that follows brings in the generated meta-object code, which a Q_OBJECT class
// defined in a .cpp file needs; it has to come after the class.
TESS_GUILESS_TEST_MAIN(TestSimilarity)
#include "tst_similarity.moc"
