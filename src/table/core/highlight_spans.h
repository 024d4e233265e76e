#pragma once
// Which characters of one text block the tag and term highlighter colours.

#include <QList>
#include <QStringView>

namespace tess::table {

struct HighlightSpan {
    enum Kind { Tag, Term };
    qsizetype start = 0;   // UTF-16 offset in the block
    qsizetype length = 0;  // UTF-16 units
    Kind kind = Tag;
    bool operator==(const HighlightSpan&) const = default;
};

// Every formatting tag ("<-", ASCII digits 0-9, "->") and then every marked term ("˹", one or more
// characters that are no mark, "˺"), each list left to right without overlaps. Applied in this
// order, a tag inside a marked term ends up in the term colour.
QList<HighlightSpan> highlightSpans(QStringView block);

}  // namespace tess::table
