#pragma once
// The termbase editor's own reading and writing of TBX-Min files.
//
// Reading: the root must bind "urn:iso:std:iso:30042:ed-2" as its default namespace. The xml:lang
// of the first two langSec elements of the whole document are the source and target codes
// ("Source" and "Target" when missing); codes equal when case is ignored are refused. Every
// conceptEntry gives a pair when its langSec elements whose code equals a column's code exactly
// hold a non-empty first term for both columns; a later matching langSec replaces an earlier one.
// A term's text is all the text it holds, inline elements included (H<hi>2</hi>O is "H2O"),
// untrimmed. A repeated source term keeps its first place and takes the later target. A file
// whose terms are all empty (what "New" writes) opens as an empty termbase with its codes.
//
// Everything else of the file that saving would not write back is counted, so the page can say
// what its two columns leave out: terms and concepts beyond the table, a header other than the
// writer's own, the records of <back>, entry ids other than "T" and digits (the writer numbers
// entries by their rows), and each other element, attribute, comment, processing instruction and
// text (termbase_scan.h says how).
//
// Writing: the export's TBX-Min layout. A termbase without entries is written as one entry whose
// two language sections carry the codes and empty terms: the format wants a body to hold an
// entry, and the codes must survive for the file to open again.

#include "export/core/tbx_writer.h"
#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tess::termbase {

using TermRows = QList<QPair<QString, QString>>;  // (source term, target term)

inline const QString kUnsupportedText =
    QStringLiteral("Support is provided for the latest standard TBX-Min, version 3.0 only [ISO 30042:2019].");
inline const QString kNoTermsText = QStringLiteral("No terms found in TBX file.");

// What an opened file holds beyond the two columns.
struct LeftOut {
    int concepts = 0;       // entries with some term that give no row of their own
    int terms = 0;          // non-empty terms not in the table (other languages, synonyms, merged)
    QStringList languages;  // codes of language sections with terms, other than the two columns'
    int details = 0;        // in the entries: notes, part of speech, inline markup, their texts, other attributes
    bool header = false;    // header content other than the writer's title and source description
    int backRecords = 0;    // refObject elements of <back>, such as the people named in entries
    int conceptIds = 0;     // entry ids that saving renumbers: any but "T" followed by digits
    int fileDetails = 0;    // the rest: comments, processing instructions, attributes, elements and texts
    bool any() const {
        return concepts > 0 || terms > 0 || !languages.isEmpty() || details > 0 || header || backRecords > 0 ||
               conceptIds > 0 || fileDetails > 0;
    }
    bool operator==(const LeftOut&) const = default;
};

// "6 concepts, 1 language (fr), 35 terms, 12 other details (such as notes, part of speech or
// formatting), the file's header, 2 back-matter records, 6 concept ids and 3 other details of the
// file", naming only what is there.
QString leftOutText(const LeftOut& leftOut);

struct OpenedTermbase {
    QString sourceCode;
    QString targetCode;
    TermRows terms;  // one pair per distinct source term
    LeftOut leftOut;
};

// Fails with the parser's description, kUnsupportedText, kNoTermsText or the refusal of equal
// codes; a file that cannot be read fails with its own description and the code kReadError.
inline constexpr int kReadError = 1;
Result<OpenedTermbase> parseTermbase(const QByteArray& document);
Result<OpenedTermbase> readTermbaseFile(const QString& path);

// The codes are the labels lower-cased and must be language tags that differ; every entry is
// written with its texts unchanged.
Result<QByteArray> termbaseBytes(const QString& sourceLabel, const QString& targetLabel,
                                 const QList<exporter::TbxEntry>& entries);

// One pair per distinct source text (exact match), at its first place, with its last target.
TermRows mergeBySource(const QList<exporter::TbxEntry>& entries);

}  // namespace tess::termbase
