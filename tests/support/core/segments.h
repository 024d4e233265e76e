#pragma once
// Segment lists in a comparable form for test tables: an absent entry shows as kAbsent.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tess::test {

inline const QString kAbsent = QStringLiteral("<absent>");

inline QStringList shown(const QList<std::optional<QString>>& segments) {
    QStringList out;
    for (const auto& s : segments) out.append(s ? *s : kAbsent);
    return out;
}

}  // namespace tess::test
