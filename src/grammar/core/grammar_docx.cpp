/*
 * Walks the document's blocks and the text fragments within them, collects one run per valid
 * fragment, and passes the resulting paragraphs to the package writer with default core
 * properties.
 */
#include "grammar/core/grammar_docx.h"

#include <QTextBlock>
#include <QTextDocument>

namespace tess::grammar {

QList<docx::Paragraph> documentParagraphs(const QTextDocument& document) {
    QList<docx::Paragraph> paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        docx::Paragraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            // A line break inside a block (Shift+Enter) is U+2028 in the document; Word wants w:br.
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            paragraph.runs.append(docx::Run{text, std::nullopt});
        }
        // A block without fragments still adds its paragraph, with no runs, so blank lines keep
        // their place in the Word file.
        paragraphs.append(std::move(paragraph));
    }
    return paragraphs;
}

Status saveDocumentAsDocx(const QTextDocument& document, const QString& path) {
    return docx::savePackage(path, documentParagraphs(document), docx::CoreProperties{});
}

}  // namespace tess::grammar
