#pragma once
// The termbase editor's own reading and writing of TBX-Min files.
//
// Reading: the root must bind "urn:iso:std:iso:30042:ed-2" as its default namespace. The xml:lang
// of the first two langSec elements of the whole document are the source and target codes
// ("Source" and "Target" when missing). Every conceptEntry gives a pair when its langSec elements
// whose code equals a column's code exactly hold a non-empty first term for both columns; a later
// matching langSec replaces an earlier one. Terms are taken untrimmed, only the text before the
// term's first child element. A repeated source term keeps its first place and takes the later
// target.
//
// Writing: the export's TBX-Min layout. A document without entries leaves out `body`, because the
// format requires a body to hold at least one entry.

#include "export/core/tbx_writer.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tess::termbase {

using TermRows = QList<QPair<QString, QString>>;  // (source term, target term)

inline const QString kUnsupportedText =
    QStringLiteral("Support is provided for the latest standard TBX-Min, version 3.0 only [ISO 30042:2019].");
inline const QString kNoTermsText = QStringLiteral("No terms found in TBX file.");

struct OpenedTermbase {
    QString sourceCode;
    QString targetCode;
    TermRows terms;  // one pair per distinct source term
};

// Fails with the parser's description, kUnsupportedText or kNoTermsText; a file that cannot be read
// fails with its own description and the code kReadError.
inline constexpr int kReadError = 1;
Result<OpenedTermbase> parseTermbase(const QByteArray& document);
Result<OpenedTermbase> readTermbaseFile(const QString& path);

// The codes are the labels lower-cased; every entry is written with its texts unchanged.
Result<QByteArray> termbaseBytes(const QString& sourceLabel, const QString& targetLabel,
                                 const QList<exporter::TbxEntry>& entries);

// One pair per distinct source text (exact match), at its first place, with its last target.
TermRows mergeBySource(const QList<exporter::TbxEntry>& entries);

}  // namespace tess::termbase
