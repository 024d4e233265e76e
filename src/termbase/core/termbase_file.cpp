/*
 * Turns TBX bytes into a two-column table and a table back into TBX bytes. Reading scans the
 * document once into langSec records, picks the two column codes, reduces each entry to at most
 * one pair and merges pairs with the same source. What the table does not hold is then counted
 * from the same scan, and leftOutText words those counts for the user. Writing checks the codes
 * more strictly than reading does.
 */
#include "termbase/core/termbase_file.h"

#include "export/core/export_text.h"
#include "export/core/tmx_writer.h"
#include "importers/core/xml_input.h"
#include "platform/pytext.h"
#include "termbase/core/term_rows.h"
#include "termbase/core/termbase_scan.h"

#include <QHash>
#include <optional>

namespace tess::termbase {

namespace {

using LangSec = ScannedLangSec;
using Entry = std::span<const ScannedLangSec>;

bool hasText(Entry entry) {
    for (const LangSec& sec : entry)
        if (sec.textTerms > 0) return true;
    return false;
}

// The columns' codes as indexes in the scan's codes (-1: no langSec of an entry carries it).
struct Columns {
    int source = -1;
    int target = -1;
};

// The pair of an entry by the two codes: a later matching langSec replaces an earlier one.
std::optional<exporter::TbxEntry> pairOf(Entry entry, Columns columns) {
    QString source, target;
    for (const LangSec& sec : entry) {
        // A langSec without terms must not wipe what an earlier one gave. The test for a negative
        // code matters because a column whose code no entry carries is -1 too, and the two would
        // otherwise match.
        if (sec.terms == 0 || sec.code < 0) continue;
        // The replacement happens even when the later first term is empty: a section with "cat"
        // followed by one of the same code with an empty first term leaves the source empty, and
        // the entry gives no pair.
        if (sec.code == columns.source) source = sec.firstTerm;
        else if (sec.code == columns.target) target = sec.firstTerm;
    }
    if (source.isEmpty() || target.isEmpty()) return std::nullopt;
    return exporter::TbxEntry{0, source, target};
}

// Rows by distinct source text (exact match), each at its first place with its last target.
class SourceMerge {
public:
    // Room is reserved for the case where every entry gives a row of its own.
    explicit SourceMerge(qsizetype expected) {
        m_rows.reserve(expected);
        m_index.reserve(expected);
    }

    void add(const QString& source, const QString& target) {
        const auto it = m_index.constFind(source);
        if (it != m_index.constEnd()) {
            // Only the target changes, so the positions stored in m_index stay right. Adding (a,
            // 1), (b, 2), (a, 3) gives (a, 3), (b, 2).
            m_rows[*it].second = target;
            return;
        }
        m_index.insert(source, m_rows.size());
        m_rows.append({source, target});
    }

    bool isEmpty() const { return m_rows.isEmpty(); }
    // Moves the rows out while m_index keeps its positions, so this has to be the last call on the
    // object.
    TermRows take() { return std::move(m_rows); }

private:
    TermRows m_rows;
    QHash<QString, qsizetype> m_index;
};

// Copies the counts the scan already made and derives the rest by subtracting what the table
// holds, so out.terms must be filled before the call.
LeftOut countLeftOut(const TermbaseScan& scan, const OpenedTermbase& out, Columns columns) {
    LeftOut left;
    left.details = scan.details;
    left.header = scan.header;
    left.backRecords = scan.backRecords;
    left.conceptIds = scan.conceptIds;
    left.fileDetails = scan.fileDetails;
    int entriesWithText = 0, terms = 0;
    QList<bool> seen(scan.codes.size(), false);
    for (qsizetype i = 0; i < scan.entryCount(); ++i) {
        const Entry entry = scan.entry(i);
        if (hasText(entry)) ++entriesWithText;
        for (const LangSec& sec : entry) {
            terms += sec.textTerms;
            if (sec.textTerms == 0 || sec.code < 0 || sec.code == columns.source || sec.code == columns.target) continue;
            // A code is listed once, in the order in which the entries first show it with a
            // non-empty term.
            if (!seen[sec.code]) {
                seen[sec.code] = true;
                left.languages.append(scan.codes[sec.code]);
            }
        }
    }
    // An entry merged into another's row counts as left out, since it has no row of its own.
    left.concepts = entriesWithText - int(out.terms.size());
    // Each row stands for two non-empty terms, as pairOf demands both. Three entries with one term
    // each in en, fr and de hold 9 terms; if two share their en term, there are 2 rows, so 1
    // concept and 9 - 4 = 5 terms are left out.
    left.terms = terms - 2 * int(out.terms.size());
    return left;
}

QString counted(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QString leftOutText(const LeftOut& left) {
    QStringList parts;
    if (left.concepts > 0) parts.append(counted(left.concepts, "concept", "concepts"));
    if (!left.languages.isEmpty())
        parts.append(counted(left.languages.size(), "language", "languages") + QStringLiteral(" (") +
                     left.languages.join(QStringLiteral(", ")) + u')');
    if (left.terms > 0) parts.append(counted(left.terms, "term", "terms"));
    if (left.details > 0)
        parts.append(counted(left.details, "other detail", "other details") +
                     QStringLiteral(" (such as notes, part of speech or formatting)"));
    if (left.header) parts.append(QStringLiteral("the file's header"));
    if (left.backRecords > 0) parts.append(counted(left.backRecords, "back-matter record", "back-matter records"));
    if (left.conceptIds > 0) parts.append(counted(left.conceptIds, "concept id", "concept ids"));
    if (left.fileDetails > 0)
        parts.append(counted(left.fileDetails, "other detail of the file", "other details of the file"));
    // With nothing left out, value(0) gives an empty string; a single part needs no "and".
    if (parts.size() < 2) return parts.value(0);
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

Result<OpenedTermbase> parseTermbase(const QByteArray& document) {
    // Thousands of attributes on one element would cost the parser seconds: refused up front.
    if (Status guard = importers::checkXmlInput(document); !guard) return guard.error();
    const Result<TermbaseScan> scanned = scanTermbase(document);
    if (!scanned) return scanned.error();
    const TermbaseScan& scan = *scanned;
    OpenedTermbase out;
    // With fewer than two langSec elements both codes fall back, even if the only one has a code.
    // With two, each side falls back by itself when its xml:lang is missing.
    const bool twoCodes = scan.firstCodes.size() >= 2;
    out.sourceCode = twoCodes ? scan.firstCodes[0].value_or(QStringLiteral("Source")) : QStringLiteral("Source");
    out.targetCode = twoCodes ? scan.firstCodes[1].value_or(QStringLiteral("Target")) : QStringLiteral("Target");
    // The comparison is exact, case included. indexOf gives -1 for a code that no entry carries,
    // and pairOf then leaves that column empty.
    const Columns columns{int(scan.codes.indexOf(out.sourceCode)), int(scan.codes.indexOf(out.targetCode))};
    // Merged as they come: a list of every pair first would double what a large file costs.
    SourceMerge rows(scan.entryCount());
    bool anyTerm = false, anyText = false;
    for (qsizetype i = 0; i < scan.entryCount(); ++i) {
        const Entry entry = scan.entry(i);
        for (const LangSec& sec : entry) anyTerm = anyTerm || sec.terms > 0;
        anyText = anyText || hasText(entry);
        if (const auto pair = pairOf(entry, columns)) rows.add(pair->source, pair->target);
    }
    // A file whose every term is empty is an empty termbase, such as "New" writes.
    if (rows.isEmpty() && (anyText || !anyTerm)) return makeError(kNoTermsText);
    // Codes equal but for case would name both columns alike and save a file that cannot open.
    if (Status codes = checkCodesDiffer(out.sourceCode, out.targetCode); !codes) return codes.error();
    // The rows go into `out` first, because countLeftOut subtracts their number.
    out.terms = rows.take();
    out.leftOut = countLeftOut(scan, out, columns);
    return out;
}

Result<OpenedTermbase> readTermbaseFile(const QString& path) {
    // Regular files only, within the size the exchange readers accept.
    auto bytes = importers::readXmlFile(path, QStringLiteral("TBX files"));
    // The description is kept, but the code becomes kReadError, which tells an unreadable file
    // from one whose content is refused.
    if (!bytes) return makeError(bytes.errorMessage(), kReadError);
    return parseTermbase(*bytes);
}

Result<QByteArray> termbaseBytes(const QString& sourceLabel, const QString& targetLabel,
                                 const QList<exporter::TbxEntry>& entries) {
    // parseTermbase asks only that the codes differ, so a file with the code en_US can open and
    // yet not be saved until the code is changed.
    if (Status codes = checkCodes(sourceLabel, targetLabel); !codes) return codes.error();
    // The stand-by entry has terms without text, the case that parseTermbase opens as an empty
    // table. Repeated sources in `entries` are written as they are; merging them is left to
    // mergeBySource.
    const QList<exporter::TbxEntry> written = entries.isEmpty() ? QList<exporter::TbxEntry>{{0, {}, {}}} : entries;
    return xml::serialize(exporter::tbxDocument(py::lower(sourceLabel), py::lower(targetLabel), written),
                          exporter::exchangeWriteOptions(exporter::kTbxDeclaration));
}

// Follows the same rule as parseTermbase by sharing SourceMerge, but keeps entries with empty
// texts: several empty sources end up as one row with the last target.
TermRows mergeBySource(const QList<exporter::TbxEntry>& entries) {
    SourceMerge rows(entries.size());
    for (const exporter::TbxEntry& e : entries) rows.add(e.source, e.target);
    return rows.take();
}

}  // namespace tess::termbase
