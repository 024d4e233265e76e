#pragma once
// The main window's one style sheet: a common dark part followed by a table part for the theme.
// Rule order matters: Qt settles conflicts of equal weight in favour of the later rule.

#include <QString>

namespace tess::styles {

const QString& commonSheet();
const QString& darkTableSheet();
const QString& lightTableSheet();
QString mainWindowSheet(const QString& theme);
// The title and navigation tool bars: dark in both themes.
QString toolBarSheet(const QString& background);

}  // namespace tess::styles
