#pragma once
// A Markdown document that lies beside the program (the shortcuts list, the licence agreement),
// read whole, decoded as strict UTF-8 and converted to HTML for a read-only text box.

#include "platform/result.h"

#include <QString>

namespace tess::viewers {

inline const QString SHORTCUTS_DOCUMENT = QStringLiteral("docs/SHORTCUTS.md");
inline const QString EULA_DOCUMENT = QStringLiteral("docs/licenses/EULA.md");

// Error::code of a failure: the dialogs tell a missing document from every other failure.
enum class DocumentError {
    Missing = 1,  // the file, or a folder on its path, does not exist
    Unusable,     // not a readable regular file, too large, not valid UTF-8, or not convertible
};

inline DocumentError documentErrorOf(const Error& e) { return DocumentError(e.code); }

// The document's HTML. Invalid UTF-8 is a failure whose message names the first bad byte and
// its position, rather than text with replacement characters in it.
Result<QString> readMarkdownDocument(const QString& path);

}  // namespace tess::viewers
