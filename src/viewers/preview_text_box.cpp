#include "viewers/preview_text_box.h"

#include "viewers/core/preview_document.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace tess {

// The plain text of a selection holds one character per document position, a paragraph break as
// a line feed: each break before a continuation inside the selection is taken out again.
QString PreviewTextBox::selectedText() const {
    const QTextCursor cursor = textCursor();
    QString text = cursor.selection().toPlainText();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextBlock first = document()->findBlock(start);
    for (QTextBlock block = document()->findBlock(end); block.isValid() && block != first; block = block.previous()) {
        if (!block.blockFormat().boolProperty(viewers::kContinuationProperty)) continue;
        const int at = block.position() - 1 - start;
        if (at >= 0 && at < text.size()) text.remove(at, 1);
    }
    return text;
}

QMimeData* PreviewTextBox::createMimeDataFromSelection() const {
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    if (!data) return data;
    // Qt's own copy fills in its formats when first read, plain text included: read the rich form
    // first, so that the plain text set here stays.
    (void)data->html();
    data->setText(selectedText());
    return data;
}

}  // namespace tess
