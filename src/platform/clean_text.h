#pragma once
// Inline markup inside segment text, and the cleaning that compares or translates segments
// without it.
//   formatting tag: "<-" + decimal style number + "->", around a formatted run of a document;
//   term mark:      "˹" (U+02F9) before and "˺" (U+02FA) after a termbase term.

#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace tess {

inline constexpr char16_t TERM_MARK_OPEN = u'\u02F9';
inline constexpr char16_t TERM_MARK_CLOSE = u'\u02FA';

// "<-\d+->" with Unicode decimal digits, as every consumer of segment text spells it.
const QRegularExpression& formattingTagPattern();

// Removes every formatting tag, unwraps every term-mark pair (each "˹" with the nearest "˺" after
// it on the same line; unpaired marks stay), then strips white space from both ends.
QString clean_text(const QString& text);

// The two first steps of clean_text without the trimming.
QString removeFormattingTags(const QString& text);
QString unwrapTermMarks(const QString& text);

// Removes every "˹" and "˺", paired or not.
QString removeTermMarks(const QString& text);

}  // namespace tess
