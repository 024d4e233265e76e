#include "table/core/highlight_spans.h"

#include <QRegularExpression>

namespace tess::table {

QList<HighlightSpan> highlightSpans(QStringView block) {
    // Deliberately ASCII digits only: what the painter colours as a tag is what a reader of the
    // cell can type as one.
    static const QRegularExpression tag(QStringLiteral("<-[0-9]+->"));
    static const QRegularExpression term(QStringLiteral("\u02F9[^\u02F9\u02FA]+\u02FA"));
    QList<HighlightSpan> out;
    for (const auto& [re, kind] : {std::pair{&tag, HighlightSpan::Tag}, std::pair{&term, HighlightSpan::Term}}) {
        auto it = re->globalMatch(block);
        while (it.hasNext()) {
            const auto m = it.next();
            out.append({m.capturedStart(), m.capturedLength(), kind});
        }
    }
    return out;
}

}  // namespace tess::table
