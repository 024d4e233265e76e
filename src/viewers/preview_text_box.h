#pragma once
// The preview's read-only text box. The preview shows a long paragraph as several short ones
// (see continuationFormat); a copy or a drag from the box leaves those added breaks out, so the
// copied text is the target text as the rows hold it.

#include <QTextEdit>

namespace tess {

class PreviewTextBox : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // The selection as plain text without the added breaks.
    QString selectedText() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace tess
