#pragma once
// The two similarity scores of the translation-memory lookup, counted on code points.
//
// Token-set ratio, a whole number 0..100. Each text is normalised: U+0080..U+00FF are deleted,
// every other character that is neither a letter nor a decimal digit becomes a blank, letters are
// lower-cased (full mapping, final sigma included), the ends are trimmed. Either text empty: 0.
// The texts become sets of words; sharing a word while one set contains the other: 100.
// Otherwise, with I the shared words and A, B the words of only the first or only the second
// text (each sorted by code point and joined by blanks), the score is the best of sim(I, I+A),
// sim(I, I+B) and sim(I+A, I+B), where X+Y is X, a blank and Y (Y alone for an empty X) and
// sim(x, y) = 100 * 2 * LCS(x, y) / (|x| + |y|), LCS being the longest common subsequence.
// That best is rounded to the nearest whole number, a half to the even neighbour.
//
// Gestalt (Ratcliff/Obershelp) ratio 2*M/T: M is the size of the matching blocks found by taking
// the longest common block (ties: earliest in the first sequence, then in the second), then
// searching left and right of it the same way. When the second sequence has 200 or more elements,
// an element that occurs in it more than 1 + length/100 times is "popular": it cannot start a block,
// although a block found through other elements is extended over it. Two empty texts give 1.

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace tess::sim {

std::u32string toCodePoints(QStringView s);

// The normalisation of the token-set ratio, on code points.
std::u32string normalizeForTokens(std::u32string_view text);
// The distinct blank-separated words of a normalised text, sorted by code point.
std::vector<std::u32string> tokenSet(std::u32string_view normalized);

int tokenSetRatio(QStringView a, QStringView b);
int tokenSetRatio(std::u32string_view a, std::u32string_view b);

// M of the gestalt ratio, `a` the first sequence and `b` the second.
qsizetype gestaltMatches(std::u32string_view a, std::u32string_view b);
double gestaltRatio(QStringView a, QStringView b);
double gestaltRatio(std::u32string_view a, std::u32string_view b);

// The scores of one text pair, with the arithmetic of the lookup's log lines and indicator:
// sequence = (2.0 * M / T) * 100 and average = (fuzz + sequence) / 2, in doubles.
struct PairScore {
    int fuzz = 0;
    double sequence = 0;
    double average = 0;
};
PairScore combineScores(int fuzz, qint64 matches, qint64 totalLength);
PairScore scorePair(QStringView first, QStringView second);

// numerator / denominator (denominator > 0, both >= 0) rounded half to even.
int roundHalfEven(qint64 numerator, qint64 denominator);
// Two decimals of the exact binary value, ties to even ("78.57", "0.12" for 0.125).
QString formatTwoDecimals(double value);
// The whole number an indicator shows: the fraction is dropped.
int indicatorValue(double average);

}  // namespace tess::sim
