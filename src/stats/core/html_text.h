#pragma once
// The text of an HTML fragment as the counters read it. Markup (tags, comments, declarations,
// processing instructions) gives no text; character references are decoded; text inside script,
// style, template, rt and rp is left out. Each piece of text between two items of markup is
// trimmed, empty pieces are dropped and the rest joined with no separator:
//   "Press <b>OK</b> now"  ->  "PressOKnow"
// A "<" that starts no markup ("a < b", "<-1->") and a ">" outside markup are plain text.
// Lenient like a browser: an element left open ends with the fragment, an end tag that closes
// nothing is ignored, and markup left unfinished at the very end is read as text.

#include <QString>
#include <QStringView>

namespace tess::stats {

QString htmlFragmentText(QStringView html);

// Decodes the character references of a stretch of text: named ("&amp;", and the older names
// also without their semicolon), decimal ("&#38;") and hexadecimal ("&#x26;"). An "&" that
// begins no reference stays.
QString decodeCharacterReferences(QStringView text);

}  // namespace tess::stats
