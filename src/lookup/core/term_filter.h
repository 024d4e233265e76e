#pragma once
// Keeping the termbase pairs whose source term occurs in the table's source text.
//
// A term is looked for in each segment on its own, never across two segments and never inside a
// formatting tag, with the pattern of the term marking (whole words, case-insensitive, a blank
// matching any run of white space). A word index of the segments (table/core/term_finder.h)
// picks the few segments worth searching for each term, so a large termbase over a large table
// costs about the size of both rather than their product.

#include "lookup/core/term_map.h"
#include "platform/result.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tess::lookup {

// The pairs whose source term occurs in at least one segment, in the input's order. Logs
// "Term matched: <term>" for each.
// `patterns`, when given, receives the search pattern of every kept term (for the marking).
TermMap filterTermsBySegments(const TermMap& terms, const QStringList& segments,
                              QHash<QString, QRegularExpression>* patterns = nullptr);

// The `source` values of table `data`, in the table's order.
Result<QStringList> readSourceTexts(const QString& databasePath);

// The import's reading of the source text: reads the working database, logs "Source sentences:
// ..." and "Extracted term dict: ..."; a database that cannot be read is logged as "Error
// filtering terms: <error>" and reported to the caller.
Result<QStringList> readFilterSources(const TermMap& term_dict, const QString& databasePath);

// The import's filter: reads the working database, logs "Source sentences: ..." and
// "Extracted term dict: ...", and keeps the pairs found. A database that cannot be read is
// logged as "Error filtering terms: <error>" and reported to the caller.
Result<TermMap> filter_terms(const TermMap& term_dict, const QString& databasePath);

}  // namespace tess::lookup
