#pragma once
// Rules of the term table that need no widget: the sort order, the language codes a termbase may
// carry and the number of rows a new termbase may start with.

#include "platform/result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

namespace tess::termbase {

// A new termbase starts with at most this many empty rows; more would only freeze the table.
inline constexpr int kMaxNewRows = 10000;
int boundedRowCount(int requested);  // clamped to 0..kMaxNewRows

// Orders by code point (U+10000 and above after U+FFFF, unlike UTF-16 unit order); a prefix first.
int compareCodePoints(QStringView a, QStringView b);

// Stable sort of (source, target) rows by the lower-cased source text in code point order. No row
// is dropped or merged.
void sortBySource(QList<QPair<QString, QString>>& rows);

// The answer of a code prompt: trimmed, and `fallback` when nothing is left.
QString codeFromAnswer(const QString& answer, const QString& fallback);

// A code is written lower-cased as xml:lang, which takes a language tag: letters, then groups of
// letters and digits after hyphens. Two codes that lower-case to the same value would make every
// entry's two sides indistinguishable. Each fails with a message for the user.
inline const QString kTbxNeedsTagCodes =
    QStringLiteral("A TBX file needs language codes: please enter them before saving.");
Status checkCodes(const QString& sourceCode, const QString& targetCode);  // both checks below
Status checkCodeIsTag(const QString& code);
Status checkCodesDiffer(const QString& sourceCode, const QString& targetCode);

}  // namespace tess::termbase
