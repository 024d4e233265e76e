#include "mt/whole_text_box.h"

#include "platform/text_runs.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>

namespace tess {

WholeTextBox::WholeTextBox(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
}

void WholeTextBox::setWholeText(const QString& reply) {
    // A text box keeps a Windows line end as one break, as Copy and Save then give it back.
    const QString text = QString(reply).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A long stretch without a break opportunity would take Qt minutes to wrap at word
    // boundaries: such a text wraps anywhere.
    setWordWrapMode(text::hasLongUnbreakableRun(text) ? QTextOption::WrapAnywhere
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_blocks = text::displayBlocks(text);
    m_whole = text;
    setPlainText(m_blocks.display);
}

bool WholeTextBox::showsWhole() const {
    // The document holds one character per character of the display text, and a final break.
    return !m_whole.isEmpty() && document()->characterCount() - 1 == m_blocks.display.size();
}

QString WholeTextBox::wholeText() const {
    return showsWhole() ? m_whole : toPlainText();
}

QString WholeTextBox::selectedWholeText() const {
    const QTextCursor cursor = textCursor();
    if (!showsWhole()) return cursor.selection().toPlainText();
    const qsizetype from = m_blocks.wholePosition(cursor.selectionStart());
    const qsizetype to = m_blocks.wholePosition(cursor.selectionEnd());
    return m_whole.mid(from, to - from);
}

QMimeData* WholeTextBox::createMimeDataFromSelection() const {
    if (!showsWhole()) return QTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(selectedWholeText());
    return data;
}

}  // namespace tess
