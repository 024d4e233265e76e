#pragma once
// The text of a segment-like element (TMX seg, XLIFF source/target, TBX term) with its inline
// markup resolved the way a translator reads it: text inside wrapping elements (pc, mrk, g, hi,
// ...) is kept, the native code held by bpt/ept/ph/it/ut is not (nor the sub-flows inside that
// code, such as a link title), and an XLIFF cp element stands for its character.

#include <QString>
#include <QXmlStreamReader>

namespace tess::xml {

// Called with the reader positioned on the start element; returns with the reader on its end
// element. A parse error is left in the reader for the caller to report.
QString readInlineText(QXmlStreamReader& reader);

// True for the inline elements whose content is native code rather than text.
bool isNativeCodeElement(QStringView localName);

}  // namespace tess::xml
