#pragma once
// The text normaliser and the word test behind every count of segments and words. Counting is
// done on normalised text, never on the stored cell: term marks unwrapped, the formatting tags of
// tagged runs removed, then the text read as an HTML fragment (html_text.h). Characters are code
// points; white space is the one set of isCountingSpace().

#include <QString>
#include <QStringView>

namespace tess::stats {

// The 29 white-space code points: U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000. Not U+200B.
bool isCountingSpace(char32_t c);
// General categories Lu, Ll, Lt, Lm and Lo; marks, digits and punctuation are no letters.
bool isCountingLetter(char32_t c);

// The normalised text of a cell that is not NULL. A null or empty text comes back unchanged.
//   "The ˹cat˺ sat"              -> "The cat sat"
//   "Press <-3->OK<-3-> now"     -> "Press OK now"   (a lone tag stays: "abc <-1-> def")
//   "Tom &amp; Jerry"            -> "Tom & Jerry"
//   "Press <b>OK</b> now"        -> "PressOKnow"
QString preprocess(const QString& text);

// True when every character of the token is a letter (an empty token gives true).
bool is_alpha_word(QStringView word);

// The counting terms over a normalised text: a content segment is one that is not empty once
// trimmed; its words are the tokens (runs between white space) that pass is_alpha_word.
bool isContentSegment(QStringView normalised);
int wordCount(QStringView normalised);

}  // namespace tess::stats
