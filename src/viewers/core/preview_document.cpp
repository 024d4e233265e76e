#include "viewers/core/preview_document.h"

#include "table/core/table_text.h"
#include "viewers/core/run_format.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <limits>

namespace tess::viewers {

namespace {

// The number a tag carries, in any decimal digits; none when it does not fit an int.
std::optional<int> tagNumber(QStringView tag) {
    qint64 value = 0;
    for (const char32_t c : tag.mid(2, tag.size() - 4).toUcs4()) {
        value = value * 10 + QChar::digitValue(c);
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(value);
}

bool lineFeedBetween(QStringView text, qsizetype from, qsizetype to) {
    return text.mid(from, to - from).contains(u'\n');
}

}  // namespace

QList<PreviewPiece> previewPieces(const QString& cellText) {
    const QString text = table::unwrapTermMarks(cellText);
    const QList<table::TextSpan> tags = table::formattingTags(text);
    QList<PreviewPiece> pieces;
    qsizetype plainFrom = 0;
    const auto addPlain = [&](qsizetype to) {
        if (to > plainFrom) pieces.append({text.mid(plainFrom, to - plainFrom), false, std::nullopt});
    };
    for (qsizetype i = 0; i + 1 < tags.size();) {
        const table::TextSpan open = tags.at(i);
        const table::TextSpan close = tags.at(i + 1);
        if (lineFeedBetween(text, open.end(), close.start)) {
            ++i;  // no partner on its line: the tag stays in the plain text
            continue;
        }
        addPlain(open.start);
        pieces.append({text.mid(open.end(), close.start - open.end()), true,
                       tagNumber(QStringView(text).mid(open.start, open.length))});
        plainFrom = close.end();
        i += 2;
    }
    addPlain(text.size());
    return pieces;
}

PreviewBuilder::PreviewBuilder(QTextDocument* document, PreviewSnapshot snapshot)
    : m_snapshot(std::move(snapshot)) {
    document->clear();
    m_cursor = QTextCursor(document);
}

bool PreviewBuilder::step(qint64 budgetMs) {
    QElapsedTimer clock;
    clock.start();
    while (m_next < m_snapshot.rows.size()) {
        addRow(m_snapshot.rows.at(m_next++));
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs) break;
    }
    return done();
}

void PreviewBuilder::addRow(const std::optional<QString>& text) {
    if (text) {
        for (const PreviewPiece& piece : previewPieces(*text)) m_cursor.insertText(piece.text, formatOf(piece));
    }
    m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

QTextCharFormat PreviewBuilder::formatOf(const PreviewPiece& piece) {
    if (!piece.tagged || !piece.style) return {};
    const auto known = m_formats.constFind(*piece.style);
    if (known != m_formats.constEnd()) return *known;
    const auto stored = m_snapshot.styles.constFind(*piece.style);
    QTextCharFormat format;
    if (stored != m_snapshot.styles.constEnd()) {
        // Properties the preview cannot read leave the run in the default look.
        const Result<RunFormat> read = readRunFormat(stored.value());
        if (read) format = charFormat(*read);
    }
    m_formats.insert(*piece.style, format);
    return format;
}

void buildPreview(QTextDocument* document, PreviewSnapshot snapshot) {
    PreviewBuilder builder(document, std::move(snapshot));
    builder.step(-1);
}

}  // namespace tess::viewers
