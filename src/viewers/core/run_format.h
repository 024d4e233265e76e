#pragma once
// The look of a formatted run in the preview: bold, italic and underline as the run's stored
// properties (a w:rPr element written out as stand-alone XML) set them. Nothing else of the
// properties (font, size, colour, highlighting) reaches the preview.

#include "platform/result.h"

#include <QString>
#include <QTextCharFormat>

namespace tess::viewers {

struct RunFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const RunFormat&) const = default;
};

// Reads the direct children w:b, w:i and w:u of the root w:rPr, by namespace: any prefix bound to
// WordprocessingML counts, other namespaces and longer names (w:bCs, w:iCs, an attribute w:bidi)
// do not. w:b and w:i are on unless their w:val is "0", "false" or "off"; w:u is on unless its
// w:val is "none" (or "0", "false", "off"), and on when w:val is absent, its schema default being
// a single line. Text that is not well-formed, has another root, a document type or an entity
// reference, or carries too many attributes on one element is an error: as the DOCX export
// does, the preview takes nothing from it.
Result<RunFormat> readRunFormat(const QString& xml);

// An empty format (the text box's default look) with the run's bold, italic and underline set.
QTextCharFormat charFormat(const RunFormat& format);

}  // namespace tess::viewers
