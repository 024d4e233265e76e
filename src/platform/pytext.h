#pragma once
// Text helpers that follow Python's str semantics, on code points rather than UTF-16 units.
// Where a rule speaks of "white space" it means Python's str.isspace() set, through isSpace().

#include <QList>
#include <QString>
#include <QStringView>

namespace tess::py {

// Python's str.isspace() for one code point: \t \n \v \f \r, U+001C..U+001F, space, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool isSpace(char32_t c);

// Python's str.splitlines() boundaries: \n \r (\r\n as one) \v \f U+001C..U+001E U+0085 U+2028 U+2029.
bool isLineBoundary(char32_t c);

// A cased character in Python's sense (what str.isupper() and str.lower()'s final-sigma rule look
// for): an upper-, lower- or title-case letter, or any character with a case mapping, such as the
// circled letters and Roman numerals.
bool isCased(char32_t c);

qsizetype length(QStringView s);  // number of code points

QString strip(QStringView s);   // str.strip()
QStringView stripView(QStringView s);  // str.strip(), as a view into s
QString lstrip(QStringView s);  // str.lstrip()
QString rstrip(QStringView s);  // str.rstrip()
bool isBlank(QStringView s);    // not s.strip()

QList<QString> split(QStringView s);  // str.split() with no separator: runs of white space, no empties
QList<QString> splitLines(QStringView s, bool keepEnds = false);  // str.splitlines()

// Python's str.lower()/str.upper() differ from Qt's only in rare special cases that the system
// never meets in language codes; these exist so call sites say what they mean.
QString lower(QStringView s);

}  // namespace tess::py
