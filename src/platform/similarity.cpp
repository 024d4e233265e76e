#include "platform/similarity.h"

#include "platform/pytext.h"
#include "platform/similarity_kernels.h"
#include "platform/similarity_token_set.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tess::sim {

using detail::Id;

std::u32string toCodePoints(QStringView s) {
    std::u32string out(size_t(s.size()), U'\0');
    const qsizetype n = s.size();
    size_t k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out[k++] = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else {
            out[k++] = c.unicode();
        }
    }
    out.resize(k);
    return out;
}

std::u32string normalizeForTokens(std::u32string_view text) {
    std::u32string out;
    const std::u32string_view trimmed = detail::normalizeTokensInto(text, out);
    return std::u32string(trimmed);
}

std::vector<std::u32string> tokenSet(std::u32string_view normalized) {
    std::vector<std::u32string> words;
    size_t i = 0;
    while (i < normalized.size()) {
        while (i < normalized.size() && normalized[i] == U' ') ++i;
        size_t j = i;
        while (j < normalized.size() && normalized[j] != U' ') ++j;
        if (j > i) words.emplace_back(normalized.substr(i, j - i));
        i = j;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

namespace {

// Dense ids, in order of first appearance, for the code points of a pair of texts: a small
// open-addressing table, cleared through the ids it handed out.
class SmallAlphabet {
public:
    void reset() {
        for (char32_t c : m_points) m_slots[slotOf(c)] = {kEmpty, 0};
        m_points.clear();
    }
    Id id(char32_t c) {
        if (m_points.size() * 2 >= m_slots.size()) grow();
        size_t i = hash(c) & (m_slots.size() - 1);
        while (m_slots[i].key != kEmpty) {
            if (m_slots[i].key == c) return m_slots[i].id;
            i = (i + 1) & (m_slots.size() - 1);
        }
        m_slots[i] = {c, Id(m_points.size())};
        m_points.push_back(c);
        return m_slots[i].id;
    }
    Id size() const { return Id(m_points.size()); }

private:
    static constexpr char32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        char32_t key;
        Id id;
    };
    static size_t hash(char32_t c) { return size_t((std::uint64_t(c) * 0x9E3779B97F4A7C15ull) >> 40); }
    size_t slotOf(char32_t c) const {
        size_t i = hash(c) & (m_slots.size() - 1);
        while (m_slots[i].key != c) i = (i + 1) & (m_slots.size() - 1);
        return i;
    }
    void grow() {
        const std::vector<char32_t> points = m_points;
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot{kEmpty, 0});
        m_points.clear();
        for (char32_t c : points) id(c);
    }
    std::vector<Slot> m_slots = std::vector<Slot>(64, Slot{kEmpty, 0});
    std::vector<char32_t> m_points;
};

}  // namespace

int tokenSetRatio(std::u32string_view a, std::u32string_view b) { return detail::tokenSetRatioOf(a, b); }

int tokenSetRatio(QStringView a, QStringView b) { return detail::tokenSetRatioOf(a, b); }

qsizetype gestaltMatches(std::u32string_view a, std::u32string_view b) { return detail::gestaltMatches(a, b); }

double gestaltRatio(std::u32string_view a, std::u32string_view b) {
    const size_t total = a.size() + b.size();
    if (total == 0) return 1.0;
    return 2.0 * double(gestaltMatches(a, b)) / double(total);
}

double gestaltRatio(QStringView a, QStringView b) {
    int total = 0;
    const int matches = detail::gestaltMatches(std::u16string_view(a.utf16(), size_t(a.size())),
                                               std::u16string_view(b.utf16(), size_t(b.size())), &total);
    return total == 0 ? 1.0 : 2.0 * double(matches) / double(total);
}

PairScore combineScores(int fuzz, qint64 matches, qint64 totalLength) {
    PairScore s;
    s.fuzz = fuzz;
    const double ratio = totalLength == 0 ? 1.0 : 2.0 * double(matches) / double(totalLength);
    s.sequence = ratio * 100;
    s.average = (double(fuzz) + s.sequence) / 2;
    return s;
}

PairScore scorePair(QStringView first, QStringView second) {
    const std::u32string a = toCodePoints(first), b = toCodePoints(second);
    return combineScores(tokenSetRatio(a, b), gestaltMatches(a, b), qint64(a.size() + b.size()));
}

int roundHalfEven(qint64 numerator, qint64 denominator) {
    return detail::roundHalfEven(detail::Ratio{numerator, denominator});
}

QString formatTwoDecimals(double value) {
    // glibc prints the exact binary value, ties to even, as the log lines need; Qt's own
    // formatting rounds ties away from zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return QString::fromLatin1(buffer);
}

int indicatorValue(double average) { return int(std::trunc(average)); }

}  // namespace tess::sim
