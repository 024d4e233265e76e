#pragma once
// A rich-text document as one comparable text: one line a paragraph, each fragment between the
// marks of its look (* bold, / italic, _ underline), e.g. "Plain */both/* _under_".

#include <QString>

class QTextDocument;

namespace tess::test {

QString renderRichText(const QTextDocument& document);

}  // namespace tess::test
