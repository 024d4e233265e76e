#pragma once
// The grid benchmarks' document: n segments written into `data`, every other one short enough
// for one line, the others long enough to wrap in the grid's columns.

#include "app/core/database_manager.h"

namespace tess::bench {

inline void storeGridSegments(int n) {
    auto db = DatabaseManager::open(WORKING_DB);
    (void)db->execute(QStringLiteral("DELETE FROM data"));
    QList<sql::Params> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (i % 2)
            rows.append({QStringLiteral("Segment %1: the <-1->quick<-1-> brown fox.").arg(i),
                         QStringLiteral("Segment %1: der schnelle braune Fuchs.").arg(i)});
        else
            rows.append({QStringLiteral("Source segment %1: the <-1->quick<-1-> brown fox jumps over the lazy dog, "
                                        "and then it runs into the forest where nobody can follow it any more.").arg(i),
                         QStringLiteral("Zielsegment %1: der schnelle braune Fuchs springt über den faulen Hund und "
                                        "läuft dann in den Wald, wo ihm niemand mehr folgen kann.").arg(i)});
    }
    (void)db->executemany(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), rows);
}

}  // namespace tess::bench
