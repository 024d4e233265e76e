/*
 * Adds up cell texts into the figures of two columns. A count runs as begin(), then add() or
 * addRow() for the cells, then finish(). Each text that is not NULL goes through measure(), which
 * takes its measures from the remembered texts or works them out and stores them. The number of
 * the current count ties the parts together: it marks which texts and words this count used, so
 * nothing has to be cleared between counts.
 */
#include "stats/core/table_figures.h"

#include "stats/core/code_points.h"
#include "stats/core/text_normaliser.h"


namespace tess::stats {

void FiguresCounter::begin() {
    // The first count is number 1, so the 0 that wordId() writes for a new word never passes for
    // "seen in this count".
    ++m_count;
    m_cellsThisCount = 0;
    m_figures = {};
}

int FiguresCounter::wordId(const QString& word) {
    const auto it = m_wordIds.constFind(word);
    if (it != m_wordIds.constEnd()) return it.value();
    // Ids run from 0 without gaps, so an id is also an index into both columns' seen lists; both
    // grow here, whichever column brought the word.
    const int id = int(m_wordIds.size());
    m_wordIds.insert(word, id);
    for (auto& seen : m_wordSeen) seen.push_back(0);
    return id;
}

MeasuredTexts::Measures FiguresCounter::measure(const QString& text) {
    const size_t hash = MeasuredTexts::hashOf(text);
    MeasuredTexts::Measures m;
    if (m_texts.find(text, hash, m_count, &m)) return m;
    const QString normalised = preprocess(text);
    m.content = isContentSegment(normalised);
    m_words.clear();
    qsizetype tokenStart = -1;
    bool allLetters = true;
    // A token with any character that is not a letter gives no word, though its letters still
    // count: "ab 3c d" has 7 characters, 4 letters, 2 spaces and 2 words.
    const auto endToken = [&](qsizetype end) {
        if (tokenStart >= 0 && allLetters) m_words.append(wordId(normalised.sliced(tokenStart, end - tokenStart)));
        tokenStart = -1;
    };
    forEachCodePoint(normalised, [&](char32_t c, qsizetype at) {
        ++m.characters;
        if (isCountingSpace(c)) {
            ++m.spaces;
            endToken(at);
            return true;
        }
        const bool letter = isCountingLetter(c);
        m.letters += letter;
        if (tokenStart < 0) {
            tokenStart = at;
            allLetters = true;
        }
        allLetters = allLetters && letter;
        return true;
    });
    // The last token has no space after it to end it.
    endToken(normalised.size());
    return m_texts.insert(text, hash, m_count, m, m_words);
}

void FiguresCounter::add(Column column, const QString* text) {
    ColumnFigures& f = column == Source ? m_figures.source : m_figures.target;
    if (!text) {
        ++f.empty_segments;
        return;
    }
    ++m_cellsThisCount;
    const MeasuredTexts::Measures m = measure(*text);
    ++(m.content ? f.content_segments : f.empty_segments);
    f.characters += qint64(m.characters);
    f.letters += qint64(m.letters);
    f.spaces += qint64(m.spaces);
    f.words += qint64(m.words);
    std::vector<quint32>& seen = m_wordSeen[column];
    MeasuredTexts::forEachWord(m, [&](quint64 id) {
        // "cat cat" in one column adds 2 words but 1 unique word; the other column keeps its own
        // list.
        if (seen[size_t(id)] == m_count) return;
        seen[size_t(id)] = m_count;
        ++f.unique_words;
    });
}

void FiguresCounter::addRow(const std::optional<QString>& source, const std::optional<QString>& target) {
    ++m_figures.rows;
    add(Source, source ? &*source : nullptr);
    add(Target, target ? &*target : nullptr);
}

void FiguresCounter::forgetUnused() {
    // Texts of earlier counts pile up as the table is edited; keep about what this count used.
    if (m_texts.size() <= 2 * m_cellsThisCount + 1024) return;
    m_texts.keepOnly(m_count);
    // Word ids cannot be renumbered while texts hold them: start afresh when most are unused.
    const qint64 used = m_figures.source.unique_words + m_figures.target.unique_words;
    // The three are emptied together: new ids start at 0 again, so an old text or seen entry would
    // point at the wrong word.
    if (m_wordIds.size() > 2 * used + 65536) {
        m_texts.clear();
        m_wordIds.clear();
        for (auto& seen : m_wordSeen) seen.clear();
    }
}

TableFigures FiguresCounter::finish() {
    forgetUnused();
    return m_figures;
}

TableFigures computeFigures(const QList<FigureRow>& rows) {
    FiguresCounter counter;
    counter.begin();
    for (const FigureRow& row : rows) counter.addRow(row.source, row.target);
    return counter.finish();
}

}  // namespace tess::stats
