#include "platform/similarity_token_set.h"

#include "platform/pytext.h"
#include "platform/similarity_kernels.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tess::sim::detail {

namespace {

// ---------------------------------------------------------------------------------------------
// Normalisation

// After the blanking step only letters, decimal digits and blanks are left; of those only the
// modifier letters are case-ignorable.
bool isCaseIgnorableLetter(char32_t c) { return QChar::category(c) == QChar::Letter_Modifier; }

// Capital sigma becomes final sigma at the end of a word: after a cased letter and not before one,
// skipping case-ignorable characters on both sides.
bool isFinalSigma(std::u32string_view s, size_t at) {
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

// Code points of UTF-16 text, a lone surrogate standing for itself.
template <typename Fn>
void forEachPoint(QStringView s, Fn&& fn) {
    const QChar* p = s.data();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            fn(QChar::surrogateToUcs4(c, p[i + 1].unicode()));
            ++i;
        } else {
            fn(char32_t(c));
        }
    }
}

template <typename Fn>
void forEachPoint(std::u32string_view s, Fn&& fn) {
    for (char32_t c : s) fn(c);
}

thread_local std::u32string t_blanked;

// Deletes U+0080..U+00FF, blanks what is neither letter nor digit, lower-cases, trims. ASCII is
// lowered at once: its letters are cased either way, so the final-sigma context does not change.
template <typename Text>
std::u32string_view normalizeImpl(Text text, std::u32string& out) {
    std::u32string& blanked = t_blanked;
    blanked.resize(size_t(text.size()));
    char32_t* b = blanked.data();
    size_t n = 0;
    bool wide = false;
    forEachPoint(text, [&](char32_t c) {
        if (c < 0x80) {
            const char32_t lower = c | 0x20;
            b[n++] = (c >= U'0' && c <= U'9') || (lower >= U'a' && lower <= U'z') ? (c >= U'A' && c <= U'Z' ? lower : c)
                                                                                 : U' ';
        } else if (c > 0xFF) {
            const bool kept = QChar::isLetter(c) || QChar::isDigit(c);
            b[n++] = kept ? c : U' ';
            wide |= kept;
        }
    });
    const std::u32string_view blank(b, n);
    if (!wide) {
        out.assign(blank);
    } else {
        out.resize(2 * n);  // dotted capital I lowers to two characters
        size_t k = 0;
        for (size_t i = 0; i < n; ++i) {
            const char32_t c = b[i];
            if (c < 0x80) {
                out[k++] = c;
            } else if (c == 0x130) {  // the one letter whose lower case is two characters
                out[k++] = U'i';
                out[k++] = 0x307;
            } else if (c == 0x3A3) {
                out[k++] = isFinalSigma(blank, i) ? 0x3C2 : 0x3C3;
            } else {
                out[k++] = QChar::toLower(c);
            }
        }
        out.resize(k);
    }
    size_t from = 0, to = out.size();
    while (from < to && out[from] == U' ') ++from;
    while (to > from && out[to - 1] == U' ') --to;
    return std::u32string_view(out).substr(from, to - from);
}

// ---------------------------------------------------------------------------------------------
// Words

struct Word {
    std::uint64_t key;  // the first three code points, 21 bits each: orders most pairs at once
    const char32_t* text;
    std::uint32_t length;
};

bool operator<(const Word& x, const Word& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.length <= 3 || y.length <= 3) return x.length < y.length;
    return std::u32string_view(x.text + 3, x.length - 3) < std::u32string_view(y.text + 3, y.length - 3);
}

bool operator==(const Word& x, const Word& y) {
    return x.key == y.key && x.length == y.length &&
           std::char_traits<char32_t>::compare(x.text, y.text, x.length) == 0;
}

// The distinct words of a normalised text, sorted by code point.
void splitWords(std::u32string_view s, std::vector<Word>& out) {
    out.clear();
    const char32_t* p = s.data();
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        while (i < n && p[i] == U' ') ++i;
        const size_t from = i;
        while (i < n && p[i] != U' ') ++i;
        if (i == from) break;
        const size_t len = i - from;
        std::uint64_t key = std::uint64_t(p[from]) << 42;
        if (len > 1) key |= std::uint64_t(p[from + 1]) << 21;
        if (len > 2) key |= std::uint64_t(p[from + 2]);
        out.push_back({key, p + from, std::uint32_t(len)});
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void appendJoined(std::u32string& joined, const Word& w) {
    if (!joined.empty()) joined.push_back(U' ');
    joined.append(w.text, w.length);
}

// ---------------------------------------------------------------------------------------------
// Longest common subsequence, bit-parallel over the shorter text

// Per code point, the positions of the pattern where it occurs: ASCII in a flat table, the rest
// in a small open-addressing table; both are cleared through the pattern afterwards.
class PatternMasks {
public:
    void clear(std::u32string_view pattern, int words) {
        for (char32_t c : pattern)
            if (c < 128) std::fill_n(&m_ascii[c * size_t(words)], words, 0);
        for (std::uint32_t i : m_usedSlots) m_wide[i].key = kEmpty;
        m_usedSlots.clear();
    }
    // Sets bit `position` of c's mask; masks are `words` 64-bit words long.
    void set(char32_t c, int position, int words) {
        std::uint64_t* row = c < 128 ? &m_ascii[c * size_t(words)] : wide(c, words);
        row[position / 64] |= std::uint64_t(1) << (position % 64);
    }
    // c's mask, or null when the pattern lacks c.
    const std::uint64_t* find(char32_t c, int words) const {
        if (c < 128) return &m_ascii[c * size_t(words)];
        const Slot& s = m_wide[slot(c)];
        return s.key == c ? &m_wideMasks[s.row * size_t(words)] : nullptr;
    }
    void reserve(size_t patternLength, int words) {
        if (m_ascii.size() < 128 * size_t(words)) m_ascii.assign(128 * size_t(words), 0);
        size_t want = 64;
        while (want < 2 * patternLength) want *= 2;
        if (m_wide.size() < want) m_wide.assign(want, Slot{kEmpty, 0});
        m_wideMasks.clear();
        m_rows = 0;
    }

private:
    static constexpr char32_t kEmpty = 0xFFFFFFFF;
    struct Slot {
        char32_t key;
        std::uint32_t row;
    };
    size_t slot(char32_t c) const {
        const size_t mask = m_wide.size() - 1;
        size_t i = size_t((std::uint64_t(c) * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (m_wide[i].key != kEmpty && m_wide[i].key != c) i = (i + 1) & mask;
        return i;
    }
    std::uint64_t* wide(char32_t c, int words) {
        const size_t i = slot(c);
        Slot& s = m_wide[i];
        if (s.key != c) {
            s = {c, m_rows++};
            m_usedSlots.push_back(std::uint32_t(i));
            m_wideMasks.resize(m_wideMasks.size() + size_t(words), 0);
        }
        return &m_wideMasks[s.row * size_t(words)];
    }
    std::vector<std::uint64_t> m_ascii;
    std::vector<Slot> m_wide;
    std::vector<std::uint64_t> m_wideMasks;
    std::vector<std::uint32_t> m_usedSlots;
    std::uint32_t m_rows = 0;
};

thread_local PatternMasks t_masks;

int lcsOneWord(std::u32string_view text, const PatternMasks& masks) {
    std::uint64_t v = ~std::uint64_t(0);
    for (char32_t c : text) {
        const std::uint64_t* m = masks.find(c, 1);
        if (!m) continue;  // matches nothing: the row stays as it is
        const std::uint64_t u = v & *m;
        v = (v + u) | (v - u);
    }
    return int(std::popcount(~v));  // bits beyond the pattern stay set
}

int lcsManyWords(std::u32string_view text, const PatternMasks& masks, int words, int length) {
    thread_local std::vector<std::uint64_t> v;
    v.assign(size_t(words), ~std::uint64_t(0));
    for (char32_t c : text) {
        const std::uint64_t* m = masks.find(c, words);
        if (!m) continue;
        bool carry = false;
        for (int w = 0; w < words; ++w) {
            const std::uint64_t u = v[size_t(w)] & m[w];
            std::uint64_t sum;
            const bool c1 = __builtin_add_overflow(v[size_t(w)], u, &sum);
            const bool c2 = __builtin_add_overflow(sum, std::uint64_t(carry), &sum);
            carry = c1 | c2;
            v[size_t(w)] = sum | (v[size_t(w)] - u);
        }
    }
    int common = 0;
    for (int w = 0; w < words; ++w) {
        const int bits = std::min(64, length - 64 * w);
        const std::uint64_t valid = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        common += std::popcount(~v[size_t(w)] & valid);
    }
    return common;
}

int lcs(std::u32string_view x, std::u32string_view y) {
    if (x.size() > y.size()) std::swap(x, y);
    if (x.empty()) return 0;
    const int words = int((x.size() + 63) / 64);
    PatternMasks& masks = t_masks;
    masks.reserve(x.size(), words);
    for (size_t i = 0; i < x.size(); ++i) masks.set(x[i], int(i), words);
    const int common = words == 1 ? lcsOneWord(y, masks) : lcsManyWords(y, masks, words, int(x.size()));
    masks.clear(x, words);
    return common;
}

// ---------------------------------------------------------------------------------------------
// The ratio

struct Scratch {
    std::u32string na, nb, joinedA, joinedB;
    std::vector<Word> wa, wb;
};

thread_local Scratch t_scratch;

int ratioOfWords(Scratch& s) {
    const std::vector<Word>& wa = s.wa;
    const std::vector<Word>& wb = s.wb;
    if (wa.empty() || wb.empty()) return 0;
    s.joinedA.clear();
    s.joinedB.clear();
    std::int64_t nI = 0, lenI = 0;
    for (size_t i = 0, j = 0; i < wa.size() || j < wb.size();) {
        if (j == wb.size() || (i < wa.size() && wa[i] < wb[j])) {
            appendJoined(s.joinedA, wa[i++]);
        } else if (i == wa.size() || wb[j] < wa[i]) {
            appendJoined(s.joinedB, wb[j++]);
        } else {
            ++nI;
            lenI += wa[i].length;
            ++i;
            ++j;
        }
    }
    const std::int64_t nA = std::int64_t(wa.size()) - nI, nB = std::int64_t(wb.size()) - nI;
    if (nI > 0 && (nA == 0 || nB == 0)) return 100;
    const std::int64_t li = nI ? lenI + nI - 1 : 0;
    const std::int64_t la = std::int64_t(s.joinedA.size()), lb = std::int64_t(s.joinedB.size());
    const std::int64_t ia = nI ? li + 1 + la : la;  // |I + A|
    const std::int64_t ib = nI ? li + 1 + lb : lb;  // |I + B|
    const std::int64_t base = nI ? li + 1 : 0;      // "I " starts both I+A and I+B
    Ratio best{0, 1};
    if (nI) {
        const Ratio withA{200 * li, li + ia}, withB{200 * li, li + ib};
        best = lessThan(withA, withB) ? withB : withA;
    }
    // LCS(I+A, I+B) = |I| + 1 + LCS(A, B); when even LCS(A, B) = min(|A|, |B|) cannot win, skip it.
    if (!lessThan(best, Ratio{200 * (base + std::min(la, lb)), ia + ib})) return roundHalfEven(best);
    const Ratio both{200 * (base + lcs(s.joinedA, s.joinedB)), ia + ib};
    return roundHalfEven(lessThan(best, both) ? both : best);
}

template <typename Text>
int ratioImpl(Text a, Text b) {
    Scratch& s = t_scratch;
    splitWords(normalizeImpl(a, s.na), s.wa);
    splitWords(normalizeImpl(b, s.nb), s.wb);
    return ratioOfWords(s);
}

}  // namespace

std::u32string_view normalizeTokensInto(QStringView text, std::u32string& out) { return normalizeImpl(text, out); }
std::u32string_view normalizeTokensInto(std::u32string_view text, std::u32string& out) {
    return normalizeImpl(text, out);
}

int tokenSetRatioOf(QStringView a, QStringView b) { return ratioImpl(a, b); }
int tokenSetRatioOf(std::u32string_view a, std::u32string_view b) { return ratioImpl(a, b); }

}  // namespace tess::sim::detail
