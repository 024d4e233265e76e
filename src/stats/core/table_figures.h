#pragma once
// The figures of the statistics: seven per column of the working table, computed over its rows.
// One computation serves the status-bar counters (content segments and words) and the charts.

#include "stats/core/measured_texts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace tess::stats {

struct ColumnFigures {
    qint64 content_segments = 0;
    qint64 empty_segments = 0;
    qint64 characters = 0;  // code points of the normalised texts, white space included
    qint64 letters = 0;
    qint64 words = 0;  // repeats included
    qint64 spaces = 0;
    qint64 unique_words = 0;  // compared character for character, case included
    bool operator==(const ColumnFigures&) const = default;
};

struct TableFigures {
    ColumnFigures source;
    ColumnFigures target;
    qint64 rows = 0;
    bool operator==(const TableFigures&) const = default;
};

// One row of `data`; nullopt is a NULL cell.
struct FigureRow {
    std::optional<QString> source;
    std::optional<QString> target;
};

// Counts rows into figures. It remembers what it measured of each cell text and each word, so
// that counting the table again after an edit normalises only the texts it has not seen; the
// memory is trimmed when it grows well beyond the table. Not thread-safe: one user at a time.
class FiguresCounter {
public:
    enum Column { Source = 0, Target = 1 };

    void begin();
    void add(Column column, const QString* text);  // nullptr: a NULL cell
    void addRow(const std::optional<QString>& source, const std::optional<QString>& target);
    TableFigures finish();

    qsizetype rememberedTexts() const { return m_texts.size(); }

private:
    MeasuredTexts::Measures measure(const QString& text);
    int wordId(const QString& word);
    void forgetUnused();

    MeasuredTexts m_texts;
    QHash<QString, int> m_wordIds;
    std::vector<quint32> m_wordSeen[2];  // per column: the count in which a word id last occurred
    QList<int> m_words;                  // the word ids of the text being measured
    quint32 m_count = 0;
    qint64 m_cellsThisCount = 0;
    TableFigures m_figures;
};

TableFigures computeFigures(const QList<FigureRow>& rows);

}  // namespace tess::stats
