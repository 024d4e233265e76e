#pragma once
// The 2,000 text pairs the one-pair scorer benchmarks share: half near copies (1 to 4 word edits),
// half unrelated sentences, built once from a fixed seed.

#include "synthetic_text.h"

#include <QList>
#include <QPair>
#include <QString>

namespace bench {

inline const QList<QPair<QString, QString>>& similarityMix() {
    static const QList<QPair<QString, QString>> pool = [] {
        SyntheticText gen(7);
        QList<QPair<QString, QString>> out;
        for (int i = 0; i < 2000; ++i) {
            const QString a = gen.sentence();
            out.append({a, i % 2 ? gen.variant(a, 1 + i % 4) : gen.sentence()});
        }
        return out;
    }();
    return pool;
}

}  // namespace bench
