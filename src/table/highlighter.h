#pragma once
// Colours formatting tags and marked terms in a text document, the same in a painted cell and in
// an open cell editor. Only the foreground changes; the text itself never does.

#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace tess {

class Highlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Attaches to `parent` and belongs to it. The theme is kept for callers; both themes colour alike.
    explicit Highlighter(QTextDocument* parent, const QString& theme = QStringLiteral("light"));

    QString theme;
    QTextCharFormat tag_format;          // #00947B
    QTextCharFormat highlighter_format;  // #FFD700

protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace tess
