#pragma once
// The grammar page's text as a Word document: one paragraph per block of the text box's
// document, one plain run per fragment (no run properties), nothing else set.

#include "platform/docx_package_writer.h"
#include "platform/result.h"

#include <QList>
#include <QString>

class QTextDocument;

namespace tess::grammar {

QList<docx::Paragraph> documentParagraphs(const QTextDocument& document);

// Writes the package atomically; a text XML cannot carry fails with the writer's message and
// leaves an existing file as it was.
Status saveDocumentAsDocx(const QTextDocument& document, const QString& path);

}  // namespace tess::grammar
