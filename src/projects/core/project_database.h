#pragma once
// A project's segment database (<folder>.db, table `data`: id INTEGER PRIMARY KEY, source TEXT,
// target TEXT), its progress, and the writer that keeps it equal to the translation grid.
//
// Every write is one transaction: an interrupted save leaves the previous rows readable. Reading
// for the list opens the file read-only, so listing never creates a database.

#include "platform/result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace tess::projects {

inline const QString CREATE_DATA_TABLE =
    QStringLiteral("CREATE TABLE IF NOT EXISTS data (id INTEGER PRIMARY KEY, source TEXT, target TEXT)");

// Whether a cell's text has content (the statistics' rule: normalised, then trimmed, not empty).
using ContentTest = std::function<bool(const QString&)>;

Status createDatabase(const QString& dbPath);

// A save killed part-way leaves "<db>-journal" beside the database; a read-only open cannot roll
// it back and fails. When the journal exists, opens the database read-write once, which restores
// the last committed rows and removes the journal. Nothing to do (and nothing created) otherwise.
// True when a journal was there.
Result<bool> recoverInterruptedSave(const QString& dbPath);

struct ProjectRows {
    QVector<qint64> ids;
    QStringList sources;  // NULL read as the empty text
    QStringList targets;
};
// All rows in id order, the file opened read-only; a missing file or table is an error.
Result<ProjectRows> readProjectRows(const QString& dbPath);

struct ProgressCounts {
    int total = 0;      // rows whose source has content
    int completed = 0;  // of those, rows whose target has content too
    bool operator==(const ProgressCounts&) const = default;
};
// Whole percent, truncated; 0 without source content; never over 100.
int percentOf(const ProgressCounts& counts);

// No value: no database file, or no table `data` in it.
Result<std::optional<ProgressCounts>> countProgress(const QString& dbPath, const ContentTest& isContent);

// What a file looked like after we last read or wrote it.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint32 changeCounter = 0;  // SQLite's file change counter, bumped by every commit
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const QString& path);

// Progress per database, measured again only when the file changed since it was measured.
class ProgressCache {
public:
    explicit ProgressCache(ContentTest isContent) : m_isContent(std::move(isContent)) {}
    Result<std::optional<ProgressCounts>> progressOf(const QString& dbPath);
    // A writer that just wrote the file knows its counts without reading it.
    void remember(const QString& dbPath, const ProgressCounts& counts);
    int measurements() const { return m_measurements; }

private:
    struct Entry {
        FileStamp stamp;
        std::optional<ProgressCounts> counts;
    };
    ContentTest m_isContent;
    QHash<QString, Entry> m_entries;
    int m_measurements = 0;
};

// What the writer reads of the grid.
struct GridRows {
    std::function<int()> rowCount;
    std::function<QString(int row, int column)> text;  // columns 0 and 1; empty for no item
};

// Keeps a loaded project's database equal to the grid. Changes are marked as they happen; a
// write stores only the marked rows while the database is known to hold what was last read or
// written (same file stamp, same row count), else everything (DELETE, then ids 1..N).
class ProjectSync {
public:
    ProjectSync(QString dbPath, ContentTest isContent);

    const QString& dbPath() const { return m_dbPath; }
    // The database holds these rows (just loaded, the grid filled from them).
    void adopt(const ProjectRows& rows);
    void markRows(int first, int last);
    void markAll();
    bool pending() const { return m_all || !m_dirty.isEmpty(); }

    // Writes what is pending in one transaction; nothing to do when nothing is pending.
    Status write(const GridRows& grid);
    const ProgressCounts& counts() const { return m_counts; }
    // The rows the database holds after the last read or successful write.
    int storedRows() const { return int(m_ids.size()); }

    int fullWrites() const { return m_fullWrites; }
    int rowWrites() const { return m_rowWrites; }

private:
    Status writeAll(const GridRows& grid);
    Status writeDirty(const GridRows& grid);
    void setFlags(int row, const QString& source, const QString& target);
    void recount();

    QString m_dbPath;
    ContentTest m_isContent;
    QVector<qint64> m_ids;  // id of each grid row in the database
    QVector<char> m_sourceHas, m_targetHas;
    ProgressCounts m_counts;
    FileStamp m_stamp;
    bool m_trusted = false;
    bool m_all = true;
    QSet<int> m_dirty;
    int m_fullWrites = 0;
    int m_rowWrites = 0;
};

// The text a grid cell is stored as: term marks unwrapped, formatting tags kept.
QString storedText(const QString& cellText);

}  // namespace tess::projects
