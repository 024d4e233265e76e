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
#include <span>

namespace tess::termbase {

// A langSec of an entry, summed up as the caller needs it: its code, its first term's text and how
// many terms it holds. Only the first term gives a row, so the others are counted, not kept: a file
// of many entries then costs the memory of its rows, not of every text it holds.
struct ScannedLangSec {
    QString firstTerm;  // the text of the first term directly in one of its termSec elements
    int code = -1;      // its xml:lang as an index in TermbaseScan::codes; -1 when it has none
    int terms = 0;      // terms directly in its termSec elements
    int textTerms = 0;  // of those, the ones holding some text
};

struct TermbaseScan {
    QStringList codes;               // each xml:lang of the entries' langSec elements once, as first met
    QList<ScannedLangSec> langSecs;  // of every entry, in document order
    QList<qsizetype> entryStarts;    // per entry, the index in langSecs of its first langSec
    QList<std::optional<QString>> firstCodes;  // xml:lang of the first two langSec elements, at most two
    int details = 0;      // inside the entries: elements other than the structure, their attributes, texts, comments
    bool header = false;  // a tbxHeader holds more than, or other than, the writer's own
    int backRecords = 0;  // refObject elements in <back>, each with all it holds
    int conceptIds = 0;   // entry ids the writer would not give back
    int fileDetails = 0;  // outside the entries, the header and the records

    qsizetype entryCount() const { return entryStarts.size(); }
    // The langSec elements of entry i, in order.
    std::span<const ScannedLangSec> entry(qsizetype i) const {
        const qsizetype end = i + 1 < entryStarts.size() ? entryStarts[i + 1] : langSecs.size();
        return std::span<const ScannedLangSec>(langSecs.constData() + entryStarts[i], size_t(end - entryStarts[i]));
    }
};

// Fails with kUnsupportedText when the root does not bind the TBX namespace as its default, or
// with the parser's description and place.
Result<TermbaseScan> scanTermbase(const QByteArray& document);

}  // namespace tess::termbase

// A list of them grows by moving its memory, not by copying each into a new block.
Q_DECLARE_TYPEINFO(tess::termbase::ScannedLangSec, Q_RELOCATABLE_TYPE);
