#pragma once
// What every bilingual reader hands to the bilingual opener: segments in file order, each entry
// paired with the entry at the same index, and the two language codes.

#include <QList>
#include <QString>
#include <optional>

namespace tess::importers {

// An absent entry is stored as NULL; an empty text is stored as the empty text.
using Segment = std::optional<QString>;

struct BilingualReadResult {
    QList<Segment> source_segments;
    QList<Segment> target_segments;  // always as long as source_segments
    QString source_lang = QStringLiteral("Source");
    QString target_lang = QStringLiteral("Target");

    qsizetype size() const { return source_segments.size(); }
    void append(Segment source, Segment target) {
        source_segments.append(std::move(source));
        target_segments.append(std::move(target));
    }
};

// How an absent entry is written in log records.
inline QString segmentForLog(const Segment& s) { return s ? *s : QStringLiteral("None"); }

}  // namespace tess::importers
