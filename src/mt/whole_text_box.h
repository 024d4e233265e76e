#pragma once
// A read-only text box for a text that may hold paragraphs of a megabyte (a machine translation
// of a pasted blob). It shows the text in display blocks of bounded length, so that Qt lays out
// only short paragraphs and lazily, and keeps the whole text beside them: Copy, drag and the
// callers' Save give exactly the whole text, whatever breaks the display added.

#include "platform/display_blocks.h"

#include <QTextEdit>

namespace tess {

class WholeTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit WholeTextBox(QWidget* parent = nullptr);

    // Shows `text`, wrapping anywhere when it holds a long stretch without a break opportunity.
    void setWholeText(const QString& text);
    // The text as it was given; what the document holds when it was changed another way.
    QString wholeText() const;
    // The part of the whole text the selection covers.
    QString selectedWholeText() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    // Whether the document still shows the display text of the whole text.
    bool showsWhole() const;

    QString m_whole;
    text::DisplayBlocks m_blocks;
};

}  // namespace tess
