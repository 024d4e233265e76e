#pragma once
// The grid benchmarks' document: n segments written into `data`, every other one short enough
// for one line, the others long enough to wrap in the grid's columns.

#include "app/core/database_manager.h"

#include <QDir>
#include <QFile>

namespace tess::bench {

// The files a main window reads at start-up, in the current directory, with the licence notice
// switched off so nothing modal opens.
inline void prepareWindowFiles() {
    for (const char* d : {"settings", "databases", "docs/licenses"}) QDir().mkpath(QString::fromLatin1(d));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"}) {
        QFile file(QString::fromLatin1(name));
        file.open(QIODevice::WriteOnly);
        file.write(name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
    }
}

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
