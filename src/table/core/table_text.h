#pragma once
// Text rules of the translation table: formatting tags ("<-", a style number, "->") and term
// marks ("˹" U+02F9 … "˺" U+02FA) inside segment text, and the cleanings built on them.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace tess::table {

inline constexpr char16_t kTermBegin = u'\u02F9';
inline constexpr char16_t kTermEnd = u'\u02FA';

struct TextSpan {
    qsizetype start = 0;   // UTF-16 offset
    qsizetype length = 0;  // UTF-16 units
    qsizetype end() const { return start + length; }
    bool operator==(const TextSpan&) const = default;
};

// Every formatting tag, left to right; the style number may be written in any decimal digits.
QList<TextSpan> formattingTags(QStringView text);
bool containsFormattingTag(QStringView text);
QString removeFormattingTags(const QString& text);

// Where a wrapped line of `text` that would end at `lineEnd` ends without cutting a tag in two:
// `lineEnd` itself unless it falls inside a tag; then the last line-break opportunity after
// `lineStart` and no later than the tag's start that lies outside every tag (so the word that
// holds the tag moves down whole), else the tag's start itself, or, for a tag that begins the
// line (wider than the line), the tag's end. `tags` are formattingTags(text).
qsizetype lineEndOutsideTags(QStringView text, const QList<TextSpan>& tags, qsizetype lineStart, qsizetype lineEnd);

// Removes every term mark, paired or not.
QString removeTermMarks(const QString& text);
// Unwraps mark pairs: scanning from the left, a begin mark followed on the same line by an end
// mark loses both, the first such end mark with it; every other mark stays.
QString unwrapTermMarks(const QString& text);

// Every run of white space (Python's str.isspace set) becomes one blank.
QString collapseWhiteSpace(QStringView text);

// One clipboard line for a cell: nullopt is a cell without an item. Trimmed, then tags removed,
// then marks unwrapped; a cell blank after trimming gives the empty line.
QString clipboardLine(const std::optional<QString>& cell);
// The lines of a column joined with single line feeds, no line feed after the last.
QString clipboardText(const QList<std::optional<QString>>& cells);

// The target that the source-to-target copy shows for a copied source.
QString cleanCopiedTarget(const QString& stored, bool keepTags);

// Replaces every exact, case-sensitive occurrence of `before` by `after`, left to right without
// overlaps, the inserted text not searched again, except occurrences that would cut into a
// formatting tag: those are left as they are so that no tag is ever damaged.
struct ReplaceResult {
    QString text;
    int replaced = 0;
};
ReplaceResult replaceOutsideTags(const QString& text, const QString& before, const QString& after);

// Language codes typed when a table is created: empty (keep the current one) or 2 to 6
// characters, counted as code points, blanks included.
bool isAcceptableLanguageCode(const QString& code);
inline constexpr int kMaxCreatedRows = 100000;

// Whole percent of the rows done, rounded down.
int progressPercent(qint64 done, qint64 total);

}  // namespace tess::table
