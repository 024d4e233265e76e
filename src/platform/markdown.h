#pragma once
// Markdown to HTML (md4c-html), for the documents the program shows in its dialogs.

#include <QString>

namespace tess {

QString markdownToHtml(const QString& markdown);

}  // namespace tess
