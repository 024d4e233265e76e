#include "viewers/core/preview_document.h"

#include "platform/display_blocks.h"
#include "table/core/table_text.h"
#include "viewers/core/run_format.h"

#include <QTextBlockFormat>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tess::viewers {

QTextBlockFormat continuationFormat() {
    QTextBlockFormat format;
    format.setProperty(kContinuationProperty, true);
    return format;
}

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

constexpr double kFirstRowsPerStep = 64;

bool lineFeedBetween(QStringView text, qsizetype from, qsizetype to) {
    return text.mid(from, to - from).contains(u'\n');
}

}  // namespace

QList<PreviewFragment> previewFragments(const QString& cellText) {
    const QString text = table::unwrapTermMarks(cellText);
    const QList<table::TextSpan> tags = table::formattingTags(text);
    QList<PreviewFragment> fragments;
    qsizetype plainFrom = 0;
    const auto addPlain = [&](qsizetype to) {
        if (to > plainFrom) fragments.append({text.mid(plainFrom, to - plainFrom), false, std::nullopt});
    };
    for (qsizetype i = 0; i + 1 < tags.size();) {
        const table::TextSpan open = tags.at(i);
        const table::TextSpan close = tags.at(i + 1);
        if (lineFeedBetween(text, open.end(), close.start)) {
            ++i;  // no partner on its line: the tag stays in the plain text
            continue;
        }
        addPlain(open.start);
        fragments.append({text.mid(open.end(), close.start - open.end()), true,
                       tagNumber(QStringView(text).mid(open.start, open.length))});
        plainFrom = close.end();
        i += 2;
    }
    addPlain(text.size());
    return fragments;
}

PreviewUpdater::PreviewUpdater(QTextDocument* document) : m_document(document) { m_document->clear(); }

void PreviewUpdater::forget() {
    m_busy = false;
    m_known = false;
}

void PreviewUpdater::start(PreviewSnapshot snapshot) {
    if (m_busy) step(-1);
    if (!m_known) {
        m_document->clear();
        m_rows.clear();
        m_lengths.clear();
        m_known = true;
    }
    const PreviewRows& now = snapshot.rows;
    qsizetype front = 0;
    qsizetype back = 0;
    if (sameStyles(snapshot.styles)) {
        const qsizetype common = std::min(m_rows.size(), now.size());
        while (front < common && m_rows.at(front) == now.at(front)) ++front;
        while (back < common - front && m_rows.at(m_rows.size() - 1 - back) == now.at(now.size() - 1 - back)) ++back;
    }
    const qsizetype oldCount = m_rows.size();
    begin(std::move(snapshot), oldCount, front, back);
}

// The old rows are taken over and changed in place: no copy of the whole column, no comparison.
bool PreviewUpdater::start(PreviewRowChanges changes) {
    if (m_busy) step(-1);
    const qsizetype count = m_rows.size();
    const auto outside = [count](const auto& change) { return change.first < 0 || change.first >= count; };
    if (!m_known || std::any_of(changes.rows.cbegin(), changes.rows.cend(), outside)) return false;
    qsizetype front = count;
    qsizetype last = -1;
    PreviewSnapshot snapshot{std::exchange(m_rows, {}), std::move(changes.styles)};
    for (auto& [row, text] : changes.rows) {
        snapshot.rows[row] = std::move(text);
        front = std::min(front, row);
        last = std::max(last, row);
    }
    qsizetype back = count - 1 - std::max(last, front - 1);
    // Rows drawn with other styles may look different although their text is the same.
    if (!sameStyles(snapshot.styles)) front = back = 0;
    begin(std::move(snapshot), count, front, back);
    return true;
}

bool PreviewUpdater::sameStyles(const StyleMap& styles) const {
    return m_styles.isSharedWith(styles) || m_styles == styles;
}

// Old rows [front, oldCount - back) give way to the snapshot's rows [front, size - back).
void PreviewUpdater::begin(PreviewSnapshot snapshot, qsizetype oldCount, qsizetype front, qsizetype back) {
    if (!sameStyles(snapshot.styles)) m_formats.clear();
    // Every update finds its own step sizes from small ones: a size carried over from another
    // update would make a first step long, and the fastest step (below) with it.
    m_removalsPerStep = m_writesPerStep = kFirstRowsPerStep;
    m_oldFrom = front;
    m_oldTo = oldCount - back;
    m_oldTail = m_oldTo;
    m_newNext = front;
    m_newEnd = snapshot.rows.size() - back;
    m_position = 0;
    for (qsizetype i = 0; i < front; ++i) m_position += m_lengths.at(i);
    m_oldChars = 0;
    for (qsizetype i = m_oldFrom; i < m_oldTo; ++i) m_oldChars += m_lengths.at(i);
    m_newLengths.clear();
    m_fastestStepMs = std::numeric_limits<double>::max();
    m_target = std::move(snapshot);
    m_busy = true;
}

// Every change costs the text box a part that grows with the paragraphs after it (it moves
// them), so the rows are changed where only the unchanged tail follows: a rest that fits one step
// is replaced in place; otherwise the old rows go first, from the back, and the new ones follow,
// from the front.
bool PreviewUpdater::step(qint64 budgetMs) {
    if (!m_busy) return true;
    QElapsedTimer clock;
    clock.start();
    const auto rowsFor = [&](double perStep) {
        return budgetMs < 0 ? std::numeric_limits<qsizetype>::max() : qsizetype(std::ceil(perStep));
    };
    const qsizetype removable = rowsFor(m_removalsPerStep);
    const qsizetype writable = rowsFor(m_writesPerStep);
    const qsizetype oldLeft = m_oldTo - m_oldFrom;
    const qsizetype newLeft = m_newEnd - m_newNext;
    // Every old row is gone and no other is left: a fresh document drops at once the text the
    // removals left behind, which Qt would otherwise compact during a later write, copying the
    // whole text (tens of milliseconds for 100,000 rows).
    if (oldLeft == 0 && m_newNext == 0 && newLeft > 0 && m_oldTail == m_lengths.size()) m_document->clear();
    QTextCursor cursor(m_document);
    // One edit block: the text box lays out the changed rows once, when it ends.
    cursor.beginEditBlock();
    enum class Kind { Rest, Removal, Writing } kind;
    qsizetype done = 0;
    if (oldLeft <= removable && newLeft <= writable) {
        kind = Kind::Rest;
        removeOldRows(cursor, oldLeft);
        writeRows(cursor, newLeft);
    } else if (oldLeft > 0) {
        kind = Kind::Removal;
        done = removeOldRows(cursor, std::min(removable, oldLeft));
    } else {
        kind = Kind::Writing;
        done = writeRows(cursor, std::min(writable, newLeft));
    }
    cursor.endEditBlock();
    if (budgetMs >= 0) {
        // Removing and writing cost very different amounts a row: each keeps its own step size.
        const double spent = double(clock.nsecsElapsed()) / 1e6;
        if (kind != Kind::Writing) sizeNextStep(m_removalsPerStep, spent, double(budgetMs), done >= removable);
        if (kind != Kind::Removal) sizeNextStep(m_writesPerStep, spent, double(budgetMs), done >= writable);
    }

    if (m_oldFrom < m_oldTo || m_newNext < m_newEnd) return false;
    finish();
    return true;
}

// Steps aim at 80% of the budget, or at half as much again as the fastest step of this update
// when the text box's fixed part alone is beyond that (capped so that a step and the paint after
// it stay within the 20 ms the GUI thread may be away from its event loop). The size moves in
// bounded factors and grows only after a step that was full.
void PreviewUpdater::sizeNextStep(double& rowsPerStep, double spentMs, double budgetMs, bool full) {
    constexpr double kLongestStepMs = 12;
    spentMs = std::max(spentMs, 0.001);
    m_fastestStepMs = std::min(m_fastestStepMs, spentMs);
    const double aim = std::max(budgetMs * 0.8, std::min(m_fastestStepMs * 1.5, kLongestStepMs));
    const double factor = std::clamp(aim / spentMs, 0.5, 2.0);
    if (factor < 1.0 || full) rowsPerStep = std::clamp(rowsPerStep * factor, 1.0, 100000.0);
}

qsizetype PreviewUpdater::removeOldRows(QTextCursor& cursor, qsizetype count) {
    if (count <= 0) return 0;
    int length = 0;
    for (qsizetype i = m_oldTo - count; i < m_oldTo; ++i) length += m_lengths.at(i);
    const int end = m_position + m_oldChars;
    cursor.setPosition(end - length);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_oldTo -= count;
    m_oldChars -= length;
    return count;
}

qsizetype PreviewUpdater::writeRows(QTextCursor& cursor, qsizetype count) {
    cursor.setPosition(m_position);
    for (qsizetype i = 0; i < count; ++i) {
        const int before = cursor.position();
        addRow(cursor, m_target.rows.at(m_newNext++));
        m_newLengths.append(cursor.position() - before);
    }
    m_position = cursor.position();
    return count;
}

// A paragraph of a megabyte would be laid out (and shaped) whole on every layout: a long one is
// shown as several, each continuation marked so that a copy can leave the added breaks out.
void PreviewUpdater::addRow(QTextCursor& cursor, const std::optional<QString>& text) {
    if (text) {
        const QList<PreviewFragment> fragments = previewFragments(*text);
        QString shown;
        for (const PreviewFragment& fragment : fragments) shown += fragment.text;
        const QList<qsizetype> cuts = text::displayCuts(shown);
        auto cut = cuts.cbegin();
        qsizetype at = 0;  // where the fragment starts in `shown`
        for (const PreviewFragment& fragment : fragments) {
            const QTextCharFormat format = formatOf(fragment);
            qsizetype from = 0;
            for (; cut != cuts.cend() && *cut < at + fragment.text.size(); ++cut) {
                cursor.insertText(fragment.text.mid(from, *cut - at - from), format);
                cursor.insertBlock(continuationFormat(), QTextCharFormat());
                from = *cut - at;
            }
            cursor.insertText(fragment.text.mid(from), format);
            at += fragment.text.size();
        }
    }
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

QTextCharFormat PreviewUpdater::formatOf(const PreviewFragment& fragment) {
    if (!fragment.tagged || !fragment.style) return {};
    const auto known = m_formats.constFind(*fragment.style);
    if (known != m_formats.constEnd()) return *known;
    const auto stored = m_target.styles.constFind(*fragment.style);
    QTextCharFormat format;
    if (stored != m_target.styles.constEnd()) {
        // Properties the preview cannot read leave the run in the default look.
        const Result<RunFormat> read = readRunFormat(stored.value());
        if (read) format = charFormat(*read);
    }
    m_formats.insert(*fragment.style, format);
    return format;
}

void PreviewUpdater::finish() {
    QList<int> lengths = m_lengths.mid(0, m_oldFrom);
    lengths.append(m_newLengths);
    lengths.append(m_lengths.mid(m_oldTail));
    m_lengths = std::move(lengths);
    m_newLengths.clear();
    m_rows = std::move(m_target.rows);
    m_styles = std::move(m_target.styles);
    m_target = {};
    m_busy = false;
}

void buildPreview(QTextDocument* document, PreviewSnapshot snapshot) {
    PreviewUpdater updater(document);
    updater.start(std::move(snapshot));
    updater.step(-1);
}

}  // namespace tess::viewers
