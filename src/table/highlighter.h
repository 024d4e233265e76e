#pragma once
// Colours formatting tags and marked terms in a text document, the same in a painted cell and in
// an open cell editor. Only the foreground changes; the text itself never does.

#include <QColor>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace tess {

class Highlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    // Attaches to `parent` and belongs to it.
    explicit Highlighter(QTextDocument* parent, const QString& theme = QStringLiteral("light"));

    // The marked-term colour of a theme. The dark theme's yellow is unreadable on the light
    // grid's near-white (1.3:1), so the light theme takes a dark amber that reaches 4.5:1 there.
    static QColor termColour(const QString& theme);
    // Colours the document for another theme: an editor left open across a theme switch.
    void setTheme(const QString& theme);

    // With `direct`, the highlighter leaves QSyntaxHighlighter's own pass and colours each
    // changed block itself, with the same colours. That pass keeps a format per character of a
    // changed block, on every change: for a megabyte, 16 MB and some 50 ms per key typed. The
    // cell editor asks for it while its text is long. document() is null meanwhile.
    void colourDirectly(bool direct);

    QString theme;
    QTextCharFormat tag_format;          // #00947B
    QTextCharFormat highlighter_format;  // termColour(theme)

protected:
    void highlightBlock(const QString& text) override;

private:
    void colourBlocks(int from, int charsAdded);

    QTextDocument* m_document = nullptr;  // while coloured directly
    QMetaObject::Connection m_changes;
};

}  // namespace tess
