#pragma once
// Markdown to HTML (md4c-html), for the documents the program shows in its dialogs.
//
// The converter runs with its default options: plain CommonMark, no extensions (no tables, no
// strike-through, no task lists), so a document renders the same way wherever it is shown.

#include "platform/result.h"

#include <QString>

namespace tess {

// The whole document in one call; an error when the converter gives up (it reports no reason).
Result<QString> markdownToHtml(const QString& markdown);

}  // namespace tess
