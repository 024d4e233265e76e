/*
 * Colours tags and terms in a text document in one of two ways. Normally QSyntaxHighlighter calls
 * highlightBlock(); in direct mode the base class is detached and colourBlocks() follows the
 * document's change signal. m_document tells the modes apart: it is null unless direct mode is on.
 * Both ways use the same spans and the same two formats.
 */
#include "table/highlighter.h"

#include "app/core/guard.h"
#include "table/core/highlight_spans.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace tess {

Highlighter::Highlighter(QTextDocument* parent, const QString& theme_) : QSyntaxHighlighter(parent), theme(theme_) {
    tag_format.setForeground(QColor(QStringLiteral("#00947B")));
    highlighter_format.setForeground(termColour(theme));
}

QColor Highlighter::termColour(const QString& theme) {
    return QColor(theme == u"light" ? QStringLiteral("#8A6D00") : QStringLiteral("#FFD700"));
}

void Highlighter::setTheme(const QString& theme_) {
    if (theme_ == theme) return;
    theme = theme_;
    highlighter_format.setForeground(termColour(theme));
    // Direct mode has no document in the base class, so rehighlight() would do nothing there.
    if (m_document) colourBlocks(0, m_document->characterCount());
    else rehighlight();
}

void Highlighter::colourDirectly(bool direct) {
    if (direct == (m_document != nullptr)) return;
    if (direct) {
        // Fetched before the detaching below, after which document() returns null.
        QTextDocument* doc = document();
        if (!doc) return;
        setDocument(nullptr);  // takes its colours off the blocks
        m_document = doc;
        (void)doc->documentLayout();  // a document tells its changes only once it has a layout
        m_changes = connect(m_document, &QTextDocument::contentsChange, this,
                            guard([this](int from, int, int charsAdded) { colourBlocks(from, charsAdded); }));
        colourBlocks(0, m_document->characterCount());
    } else {
        // Disconnected before the base class takes the document back, so that the two never colour
        // it side by side.
        disconnect(m_changes);
        QTextDocument* doc = m_document;
        m_document = nullptr;
        setDocument(doc);  // colours every block again
    }
}

// The formats QSyntaxHighlighter would give a block: the spans applied in order, later ones over
// earlier ones, then runs of one colour merged.
void Highlighter::colourBlocks(int from, int charsAdded) {
    QTextDocument* doc = m_document;
    // For a whole document the position lies just past the end and no block is found; the loop
    // then runs until the blocks run out.
    const QTextBlock last = doc->findBlock(from + charsAdded);
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        const QString text = b.text();
        // One byte per character lets a later span overwrite an earlier one. A tag at 0 of length
        // 5 and a term at 3 of length 4 give 1112222, hence the ranges (0, 3) and (3, 4).
        QByteArray kinds(text.size(), 0);  // 0: no colour, 1: tag, 2: term
        for (const table::HighlightSpan& s : table::highlightSpans(text))
            std::fill_n(kinds.begin() + s.start, s.length, s.kind == table::HighlightSpan::Tag ? 1 : 2);
        QList<QTextLayout::FormatRange> ranges;
        for (qsizetype i = 0; i < kinds.size();) {
            qsizetype end = i + 1;
            while (end < kinds.size() && kinds[end] == kinds[i]) ++end;
            if (kinds[i]) ranges.append({int(i), int(end - i), kinds[i] == 1 ? tag_format : highlighter_format});
            i = end;
        }
        QTextLayout* layout = b.layout();
        // Setting formats does not by itself make the document lay out the block again, so it is
        // marked dirty; unchanged blocks are spared that work.
        if (layout->formats() != ranges) {
            layout->setFormats(ranges);
            doc->markContentsDirty(b.position(), b.length());
        }
        if (b == last) break;
    }
}

// Called by the base class block by block; where spans overlap, the later setFormat() wins, as in
// colourBlocks().
void Highlighter::highlightBlock(const QString& text) {
    for (const table::HighlightSpan& s : table::highlightSpans(text))
        setFormat(int(s.start), int(s.length), s.kind == table::HighlightSpan::Tag ? tag_format : highlighter_format);
}

}  // namespace tess
