#pragma once
// The grammar page's languages and its length limit, counted in code points.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace tess::grammar {

constexpr qsizetype kTextLimit = 5120;

// Code -> display name, in the selector's order. The codes go to the service as they stand
// (Japanese is "jp").
const QList<QPair<QString, QString>>& grammar_check_language_map();

// The first code whose display name is `name`; none for a name not in the map.
std::optional<QString> languageCodeFor(const QString& name);

// The first `limit` code points of `text` when it holds more; none when it fits. A surrogate
// pair is one character and is never cut in half.
std::optional<QString> cutToLimit(const QString& text, qsizetype limit = kTextLimit);

}  // namespace tess::grammar
