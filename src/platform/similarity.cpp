#include "platform/similarity.h"

#include "platform/pytext.h"
#include "platform/similarity_kernels.h"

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

namespace {

// After the blanking step only letters, decimal digits and blanks are left; of those only the
// modifier letters are case-ignorable.
bool isCaseIgnorableLetter(char32_t c) { return QChar::category(c) == QChar::Letter_Modifier; }

// Capital sigma becomes final sigma at the end of a word: after a cased letter and not before one,
// skipping case-ignorable characters on both sides.
bool isFinalSigma(const std::u32string& s, size_t at) {
    size_t j = at;
    bool casedBefore = false;
    while (j > 0) {
        --j;
        if (isCaseIgnorableLetter(s[j])) continue;
        casedBefore = py::isCased(s[j]);
        break;
    }
    if (!casedBefore) return false;
    for (size_t k = at + 1; k < s.size(); ++k) {
        if (isCaseIgnorableLetter(s[k])) continue;
        return !py::isCased(s[k]);
    }
    return true;
}

}  // namespace

std::u32string normalizeForTokens(std::u32string_view text) {
    std::u32string blanked(text.size(), U' ');
    size_t n = 0;
    for (char32_t c : text) {
        if (c < 0x80) {
            const bool alnum = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
            blanked[n++] = alnum ? c : U' ';
        } else if (c > 0xFF) {
            blanked[n++] = QChar::isLetter(c) || QChar::isDigit(c) ? c : U' ';
        }
    }
    blanked.resize(n);
    std::u32string out(2 * n, U' ');  // dotted capital I lowers to two characters
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = blanked[i];
        if (c < 0x80) {
            out[k++] = c >= U'A' && c <= U'Z' ? c + 32 : c;
        } else if (c == 0x130) {  // the one letter whose lower case is two characters
            out[k++] = U'i';
            out[k++] = 0x307;
        } else if (c == 0x3A3) {
            out[k++] = isFinalSigma(blanked, i) ? 0x3C2 : 0x3C3;
        } else {
            out[k++] = QChar::toLower(c);
        }
    }
    out.resize(k);
    size_t b = 0, e = out.size();
    while (b < e && out[b] == U' ') ++b;
    while (e > b && out[e - 1] == U' ') --e;
    return out.substr(b, e - b);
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

std::vector<std::u32string_view> wordViews(std::u32string_view normalized) {
    std::vector<std::u32string_view> words;
    size_t i = 0;
    while (i < normalized.size()) {
        while (i < normalized.size() && normalized[i] == U' ') ++i;
        size_t j = i;
        while (j < normalized.size() && normalized[j] != U' ') ++j;
        if (j > i) words.push_back(normalized.substr(i, j - i));
        i = j;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

}  // namespace

int tokenSetRatio(std::u32string_view a, std::u32string_view b) {
    const std::u32string na = normalizeForTokens(a), nb = normalizeForTokens(b);
    const std::vector<std::u32string_view> wa = wordViews(na), wb = wordViews(nb);
    if (wa.empty() || wb.empty()) return 0;
    // Word ids in code-point order, so that ascending ids are the sorted words: one merge of the
    // two sorted lists.
    thread_local SmallAlphabet alphabet;
    alphabet.reset();
    const Id blank = alphabet.id(U' ');
    detail::Vocabulary vocabulary;
    std::vector<Id> ida, idb, chars;
    auto addWord = [&](std::u32string_view w) {
        chars.clear();
        for (char32_t c : w) chars.push_back(alphabet.id(c));
        return vocabulary.add(chars);
    };
    for (size_t i = 0, j = 0; i < wa.size() || j < wb.size();) {
        if (j == wb.size() || (i < wa.size() && wa[i] < wb[j])) {
            ida.push_back(addWord(wa[i++]));
        } else if (i == wa.size() || wb[j] < wa[i]) {
            idb.push_back(addWord(wb[j++]));
        } else {
            const Id t = addWord(wa[i++]);
            ida.push_back(t);
            idb.push_back(t);
            ++j;
        }
    }
    struct Side {
        std::vector<Id> joined;
        std::vector<std::int32_t> starts;
        detail::TokenSet set;
    };
    auto side = [&](const std::vector<Id>& tokens) {
        Side out;
        for (Id t : tokens) {
            if (!out.joined.empty()) out.joined.push_back(blank);
            out.starts.push_back(std::int32_t(out.joined.size()));
            out.joined.insert(out.joined.end(), vocabulary.chars(t), vocabulary.chars(t) + vocabulary.length(t));
        }
        out.set = {tokens.data(), int(tokens.size()), int(out.joined.size()), out.joined.data(), out.starts.data()};
        return out;
    };
    const Side sa = side(ida), sb = side(idb);
    thread_local detail::TokenSetQuery query;
    query.assign(sa.set, vocabulary, blank, alphabet.size());
    return query.score(sb.set);
}

int tokenSetRatio(QStringView a, QStringView b) { return tokenSetRatio(toCodePoints(a), toCodePoints(b)); }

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
