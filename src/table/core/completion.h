#pragma once
// The rules of term completion in the cell editor: which word before the cursor is being typed,
// which target terms are offered for it, and what a chosen term replaces.
// Positions are offsets into the editor's plain text, in UTF-16 units like QTextCursor positions.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tess::lookup {

using TermPairs = QList<QPair<QString, QString>>;  // (source term, target term)

// The word being typed, from the text before the cursor; formatting tags are taken into account.
QString typedWord(QStringView textBeforeCursor);

// Lower-cased source terms, one per pair, in pair order (duplicates kept).
QStringList lowerSourceTerms(const TermPairs& terms);
// Whether completion is offered for the typed word: some source term starts with it.
bool offersCompletion(const QStringList& lowerSources, const QString& typed);

// The target terms of every pair whose source term contains, ignoring case, one of the
// white-space-separated words of `typed`; each distinct target once, in pair order.
QStringList completionCandidates(const TermPairs& terms, const QString& typed);

// What accepting `completion` does to `text` with the cursor at `cursor`: the span
// [start, end) is replaced by `insert`, after which the cursor stands at start + insert.size().
struct Insertion {
    qsizetype start = 0;
    qsizetype end = 0;
    QString insert;
    bool operator==(const Insertion&) const = default;
};
Insertion completionInsertion(QStringView text, qsizetype cursor, const QString& completion);

}  // namespace tess::lookup
