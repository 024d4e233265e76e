#pragma once
// The main window's one style sheet: a common dark part, the file dialog's part and a table part
// for the theme.
// Rule order matters: Qt settles conflicts of equal weight in favour of the later rule.

#include <QString>

namespace tess::styles {

const QString& commonSheet();
const QString& darkTableSheet();
const QString& lightTableSheet();
// Readable views and whole column titles in Qt's own file dialog, the same in both themes.
const QString& fileDialogSheet();
QString mainWindowSheet(const QString& theme);
// The title and navigation tool bars: dark in both themes.
QString toolBarSheet(const QString& background);

}  // namespace tess::styles
