// The gestalt block search against difflib: cases difflib decided (equal runs, the popular rule,
// the corner extension), and random texts of the shapes where the search changes its way of
// looking (short and long best runs, ranges of one, two or many 64-bit words, texts too long for
// bit rows, characters beyond the BMP) against a plain transcription of difflib's algorithm.

#include "platform/gestalt_kernel.h"
#include "platform/similarity.h"

#include <QRandomGenerator>
#include <QtTest>

#include <map>
#include <tuple>
#include <vector>

using namespace tess;

namespace {

// difflib's get_matching_blocks without a junk function, step by step: b2j less the popular
// elements, find_longest_match's j2len table, the extension over equal neighbours, the queue.
int plainMatches(const std::u32string& a, const std::u32string& b) {
    std::map<char32_t, std::vector<int>> b2j;
    for (int j = 0; j < int(b.size()); ++j) b2j[b[j]].push_back(j);
    if (b.size() >= 200) {
        const size_t limit = b.size() / 100 + 1;
        std::erase_if(b2j, [&](const auto& entry) { return entry.second.size() > limit; });
    }
    auto longest = [&](int alo, int ahi, int blo, int bhi) {
        int besti = alo, bestj = blo, size = 0;
        std::map<int, int> j2len;
        for (int i = alo; i < ahi; ++i) {
            std::map<int, int> next;
            const auto found = b2j.find(a[i]);
            if (found != b2j.end()) {
                for (int j : found->second) {
                    if (j < blo) continue;
                    if (j >= bhi) break;
                    const auto previous = j2len.find(j - 1);
                    const int k = next[j] = (previous == j2len.end() ? 0 : previous->second) + 1;
                    if (k > size) std::tie(besti, bestj, size) = std::tuple(i - k + 1, j - k + 1, k);
                }
            }
            j2len.swap(next);
        }
        while (besti > alo && bestj > blo && a[besti - 1] == b[bestj - 1]) std::tie(besti, bestj, size) = std::tuple(besti - 1, bestj - 1, size + 1);
        while (besti + size < ahi && bestj + size < bhi && a[besti + size] == b[bestj + size]) ++size;
        return std::tuple(besti, bestj, size);
    };
    int total = 0;
    std::vector<std::tuple<int, int, int, int>> queue{{0, int(a.size()), 0, int(b.size())}};
    while (!queue.empty()) {
        const auto [alo, ahi, blo, bhi] = queue.back();
        queue.pop_back();
        const auto [i, j, k] = longest(alo, ahi, blo, bhi);
        if (k == 0) continue;
        total += k;
        if (alo < i && blo < j) queue.push_back({alo, i, blo, j});
        if (i + k < ahi && j + k < bhi) queue.push_back({i + k, ahi, j + k, bhi});
    }
    return total;
}

std::u16string_view units(const QString& s) { return {QStringView(s).utf16(), size_t(s.size())}; }

QString times(const char* text, int n) { return QString::fromLatin1(text).repeated(n); }

}  // namespace

class TestGestaltKernel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected values from Python 3.11's difflib.SequenceMatcher(None, a, b).
    void decidedByDifflib_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("matches");
        // Many runs of one length: the earliest in a, then in b, decides where the text splits.
        QTest::newRow("equal runs, range wider than 128") << times("abcde", 13) + u'Z' + times("abcde", 13) << times("abcde", 26) << 130;
        QTest::newRow("equal runs across a word boundary") << times("xy", 32) + u'q' + times("xy", 32) << times("yx", 65) << 128;
        QTest::newRow("long run after short ones") << times("ab", 3) + times("0123456789", 7) << times("ba", 3) + times("0123456789", 7) + QStringLiteral("ab") << 75;
        QTest::newRow("first of two equal long runs in b") << QStringLiteral("klmnopqrst-klmnopqrst") << QStringLiteral("klmnopqrsTklmnopqrstklmnopqrst") << 20;
        // Every letter popular: no block is found, but the empty block still extends from the
        // corner of the range over the equal start.
        QTest::newRow("only popular elements, corner extension") << times("the cat ", 30) << times("the hat ", 30) << 4;
        QTest::newRow("199 elements, no popular rule") << times("the cat ", 25) << times("the hat ", 25).left(199) << 174;
        // One unpopular element starts the block, which then grows over popular neighbours.
        QTest::newRow("block grown over popular elements") << QString(5, u'a') + u'b' + QString(300, u'a') << QString(300, u'a') + u'b' + QString(5, u'a') << 11;
    }

    void decidedByDifflib() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, matches);
        QCOMPARE(sim::gestaltMatches(sim::toCodePoints(a), sim::toCodePoints(b)), qsizetype(matches));
        QCOMPARE(sim::gestaltRatio(a, b), 2.0 * matches / double(a.size() + b.size()));
    }

    void againstTranscription_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QString>("alphabet");
        QTest::addColumn<int>("minLength");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("edits");  // > 0: b is a copy of a with this many changes
        QTest::newRow("two letters, short") << quint32(1) << 400 << "ab" << 0 << 70 << 0;
        QTest::newRow("two letters, near copies") << quint32(2) << 300 << "ab" << 1 << 140 << 3;
        QTest::newRow("three letters around 200") << quint32(3) << 150 << "abc" << 150 << 260 << 0;
        QTest::newRow("five letters, near copies around 200") << quint32(4) << 150 << "abcde" << 180 << 320 << 4;
        QTest::newRow("sentence letters, near copies") << quint32(5) << 200 << "etaoin shrdlu," << 20 << 300 << 6;
        // Letters near the popular limit: some can start a block, some only extend one.
        QTest::newRow("popular and unpopular, near copies") << quint32(6) << 150
                                                            << "eeeeeeee abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                            << 190 << 330 << 5;
        QTest::newRow("beyond the BMP") << quint32(7) << 200 << QString::fromUcs4(U"a\U0001F600b\U0001D400") << 1 << 150 << 2;
        // Thousands of distinct characters in a long text: too many for bit rows.
        QTest::newRow("long text, many distinct characters") << quint32(8) << 2 << QString() << 5000 << 6000 << 40;
    }

    void againstTranscription() {
        QFETCH(quint32, seed);
        QFETCH(int, rounds);
        QFETCH(QString, alphabet);
        QFETCH(int, minLength);
        QFETCH(int, maxLength);
        QFETCH(int, edits);
        QRandomGenerator rng(seed);
        std::u32string letters = sim::toCodePoints(alphabet);
        if (letters.empty()) {  // CJK ideographs, and a blank frequent enough to be popular
            for (char32_t c = 0x4E00; c < 0x4E00 + 900; ++c) letters += c;
            letters += std::u32string(100, U' ');
        }
        auto text = [&](int length) {
            std::u32string out;
            for (int k = 0; k < length; ++k) out += letters[rng.bounded(int(letters.size()))];
            return out;
        };
        for (int round = 0; round < rounds; ++round) {
            const std::u32string a = text(rng.bounded(minLength, maxLength + 1));
            std::u32string b = edits > 0 ? a : text(rng.bounded(minLength, maxLength + 1));
            for (int e = 0; e < edits && !b.empty(); ++e) {
                const size_t at = size_t(rng.bounded(int(b.size())));
                if (rng.bounded(3) == 0) b.erase(at, 1);
                else if (rng.bounded(2) == 0) b.insert(at, 1, letters[rng.bounded(int(letters.size()))]);
                else b[at] = letters[rng.bounded(int(letters.size()))];
            }
            const int expected = plainMatches(a, b);
            QCOMPARE(sim::gestaltMatches(a, b), qsizetype(expected));
            const QString qa = QString::fromUcs4(a.data(), qsizetype(a.size()));
            const QString qb = QString::fromUcs4(b.data(), qsizetype(b.size()));
            const double total = double(a.size() + b.size());
            QCOMPARE(sim::gestaltRatio(qa, qb), total == 0 ? 1.0 : 2.0 * expected / total);
        }
    }

    // UTF-16 input: a surrogate pair is one element, a lone surrogate an element of its own.
    void surrogates_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("length");
        const QString grin = QString::fromUcs4(U"\U0001F600");
        const QString high(QChar(0xD83D)), low(QChar(0xDE00));
        QTest::newRow("pair against pair") << grin + u'x' << grin + u'x' << 2 << 4;
        QTest::newRow("pair against its halves apart") << grin << high + u'-' + low << 0 << 4;
        QTest::newRow("lone high against lone high") << high + u'x' << QStringLiteral("y") + high << 1 << 4;
        QTest::newRow("lone low after a letter") << QStringLiteral("a") + low << QStringLiteral("a") + low << 2 << 4;
    }

    void surrogates() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, matches);
        QFETCH(int, length);
        int total = -1;
        QCOMPARE(sim::detail::gestaltMatches(units(a), units(b), &total), matches);
        QCOMPARE(total, length);
        QCOMPARE(sim::gestaltRatio(a, b), 2.0 * matches / length);
    }
};

QTEST_GUILESS_MAIN(TestGestaltKernel)
#include "tst_gestalt_kernel.moc"
