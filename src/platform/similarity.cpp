#include "platform/similarity.h"

#include "platform/similarity_kernels.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace tess::sim {

using detail::Id;

std::u32string toCodePoints(QStringView s) {
    std::u32string out;
    out.reserve(size_t(s.size()));
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

namespace {

bool isCased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return false;
    }
}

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
        casedBefore = isCased(s[j]);
        break;
    }
    if (!casedBefore) return false;
    for (size_t k = at + 1; k < s.size(); ++k) {
        if (isCaseIgnorableLetter(s[k])) continue;
        return !isCased(s[k]);
    }
    return true;
}

}  // namespace

std::u32string normalizeForTokens(std::u32string_view text) {
    std::u32string blanked;
    blanked.reserve(text.size());
    for (char32_t c : text) {
        if (c >= 0x80 && c <= 0xFF) continue;
        blanked.push_back(QChar::isLetter(c) || QChar::isDigit(c) ? c : U' ');
    }
    std::u32string out;
    out.reserve(blanked.size());
    for (size_t i = 0; i < blanked.size(); ++i) {
        const char32_t c = blanked[i];
        if (c < 0x80) {
            out.push_back(c >= U'A' && c <= U'Z' ? c + 32 : c);
        } else if (c == 0x130) {  // the one letter whose lower case is two characters
            out.push_back(U'i');
            out.push_back(0x307);
        } else if (c == 0x3A3) {
            out.push_back(isFinalSigma(blanked, i) ? 0x3C2 : 0x3C3);
        } else {
            out.push_back(QChar::toLower(c));
        }
    }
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

int tokenSetRatio(std::u32string_view a, std::u32string_view b) {
    const std::vector<std::u32string> wa = tokenSet(normalizeForTokens(a));
    const std::vector<std::u32string> wb = tokenSet(normalizeForTokens(b));
    if (wa.empty() || wb.empty()) return 0;
    // Word ids in code-point order, so that ascending ids are the sorted words.
    std::vector<std::u32string> all = wa;
    all.insert(all.end(), wb.begin(), wb.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::unordered_map<char32_t, Id> alphabet{{U' ', 0}};
    detail::Vocabulary vocabulary;
    std::vector<Id> chars;
    for (const std::u32string& w : all) {
        chars.clear();
        for (char32_t c : w) chars.push_back(alphabet.try_emplace(c, Id(alphabet.size())).first->second);
        vocabulary.add(chars);
    }
    auto ids = [&](const std::vector<std::u32string>& words) {
        std::vector<Id> out;
        for (const std::u32string& w : words)
            out.push_back(Id(std::lower_bound(all.begin(), all.end(), w) - all.begin()));
        return out;
    };
    struct Side {
        std::vector<Id> tokens, joined;
        std::vector<std::int32_t> starts;
        detail::TokenSet set;
    };
    auto side = [&](const std::vector<std::u32string>& words) {
        Side out;
        out.tokens = ids(words);
        for (Id t : out.tokens) {
            if (!out.joined.empty()) out.joined.push_back(0);  // the blank
            out.starts.push_back(std::int32_t(out.joined.size()));
            out.joined.insert(out.joined.end(), vocabulary.chars(t), vocabulary.chars(t) + vocabulary.length(t));
        }
        out.set = {out.tokens.data(), int(out.tokens.size()), int(out.joined.size()), out.joined.data(),
                   out.starts.data()};
        return out;
    };
    const Side sa = side(wa), sb = side(wb);
    thread_local detail::TokenSetQuery query;
    query.assign(sa.set, vocabulary, 0, Id(alphabet.size()));
    return query.score(sb.set);
}

int tokenSetRatio(QStringView a, QStringView b) { return tokenSetRatio(toCodePoints(a), toCodePoints(b)); }

qsizetype gestaltMatches(std::u32string_view a, std::u32string_view b) {
    std::unordered_map<char32_t, Id> alphabet;
    auto ids = [&](std::u32string_view s) {
        std::vector<Id> out;
        out.reserve(s.size());
        for (char32_t c : s) out.push_back(alphabet.try_emplace(c, Id(alphabet.size())).first->second);
        return out;
    };
    const std::vector<Id> ia = ids(a), ib = ids(b);
    thread_local detail::GestaltMatcher matcher;
    return matcher.matches(ia.data(), int(ia.size()), ib.data(), int(ib.size()), Id(alphabet.size()));
}

double gestaltRatio(std::u32string_view a, std::u32string_view b) {
    const size_t total = a.size() + b.size();
    if (total == 0) return 1.0;
    return 2.0 * double(gestaltMatches(a, b)) / double(total);
}

double gestaltRatio(QStringView a, QStringView b) { return gestaltRatio(toCodePoints(a), toCodePoints(b)); }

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
