/*
 * Wraps the detail kernels for callers: it converts texts, calls the kernels and turns their
 * counts into scores and log text. scorePair is the full path: both texts become code points once,
 * both measures run on them, and combineScores makes percentages of the results. The direct
 * QStringView overloads skip that conversion and hand the kernels UTF-16 views.
 */
#include "platform/similarity.h"

#include "platform/similarity_kernels.h"
#include "platform/similarity_token_set.h"

#include <QChar>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tess::sim {

std::u32string toCodePoints(QStringView s) {
    // One slot per UTF-16 unit is the most that can be needed; resize below drops the slots that
    // surrogate pairs leave over.
    std::u32string out(size_t(s.size()), U'\0');
    const qsizetype n = s.size();
    size_t k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out[k++] = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
        } else {
            // A lone surrogate is kept as an element of its own.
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
    // std::unique drops equal neighbours, so the sort must come first: "b a b" ends as "a", "b".
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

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
    // The kernel supplies total, since a.size() + b.size() would count a surrogate pair as two.
    const int matches = detail::gestaltMatches(std::u16string_view(a.utf16(), size_t(a.size())),
                                               std::u16string_view(b.utf16(), size_t(b.size())), &total);
    return total == 0 ? 1.0 : 2.0 * double(matches) / double(total);
}

PairScore combineScores(int fuzz, qint64 matches, qint64 totalLength) {
    PairScore s;
    s.fuzz = fuzz;
    // With fuzz 80, 11 matches and a total length of 28, sequence is 22 / 28 * 100, about 78.57,
    // and average about 79.29. Two empty texts score 100 here, avoiding 0 / 0.
    const double ratio = totalLength == 0 ? 1.0 : 2.0 * double(matches) / double(totalLength);
    s.sequence = ratio * 100;
    s.average = (double(fuzz) + s.sequence) / 2;
    return s;
}

PairScore scorePair(QStringView first, QStringView second) {
    const std::u32string a = toCodePoints(first), b = toCodePoints(second);
    return combineScores(tokenSetRatio(a, b), gestaltMatches(a, b), qint64(a.size() + b.size()));
}

// 5 / 2 gives 2 and 7 / 2 gives 4.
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

// 79.99 shows as 79.
int indicatorValue(double average) { return int(std::trunc(average)); }

}  // namespace tess::sim
