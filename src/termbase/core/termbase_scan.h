#pragma once
// One pass over a TBX-Min file for the termbase editor: what its entries hold, and what of the
// file saving would not write back beside the two columns of the table.
//
// Saving writes the root with the writer's own attributes, the writer's own header, the entries
// in text/body with ids "T" and digits, each with one langSec per column carrying xml:lang, a
// termSec and a term holding plain text. Everything else a file holds is counted where it is:
// each element, attribute (namespace declarations aside), comment, processing instruction (the
// XML declaration aside) and run of text that is not only white space. Layout, quoting,
// attribute order and character references are no part of what is counted: the parser hides
// them. The entries' structural elements (the langSec, termSec and term elements with their
// codes) are summed up by the caller as concepts, languages and terms; <back> is summed up as its
// records (refObject elements), and a tbxHeader as one whole.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tess::termbase {

struct ScannedLangSec {
    std::optional<QString> lang;
    QStringList terms;  // every term directly in one of its termSec elements, in order
};
using ScannedEntry = QList<ScannedLangSec>;

struct TermbaseScan {
    QList<ScannedEntry> entries;
    QList<std::optional<QString>> firstCodes;  // xml:lang of the first two langSec elements, at most two
    int details = 0;      // inside the entries: elements other than the structure, their attributes, texts, comments
    bool header = false;  // a tbxHeader holds more than, or other than, the writer's own
    int backRecords = 0;  // refObject elements in <back>, each with all it holds
    int conceptIds = 0;   // entry ids the writer would not give back
    int fileDetails = 0;  // outside the entries, the header and the records
};

// Fails with kUnsupportedText when the root does not bind the TBX namespace as its default, or
// with the parser's description and place.
Result<TermbaseScan> scanTermbase(const QByteArray& document);

}  // namespace tess::termbase
