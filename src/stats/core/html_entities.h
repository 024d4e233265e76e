#pragma once
// Lookup of HTML's named character references.

#include <QStringView>
#include <optional>
#include <string>

namespace tess::stats {

// The code points that the reference name stands for; `name` carries its semicolon when the text
// did ("amp;"), and the older names are also known without it ("amp"). Unknown names give none.
std::optional<std::u32string> namedReference(QStringView name);

}  // namespace tess::stats
