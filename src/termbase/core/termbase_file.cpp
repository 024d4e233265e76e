#include "termbase/core/termbase_file.h"

#include "export/core/export_text.h"
#include "export/core/tmx_writer.h"
#include "importers/core/xml_input.h"
#include "platform/pytext.h"
#include "termbase/core/term_rows.h"
#include "termbase/core/termbase_scan.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace tess::termbase {

namespace {

using LangSec = ScannedLangSec;
using Entry = ScannedEntry;

bool hasText(const Entry& entry) {
    for (const LangSec& sec : entry)
        for (const QString& term : sec.terms)
            if (!term.isEmpty()) return true;
    return false;
}

// The pair of an entry by the two codes: a later matching langSec replaces an earlier one.
std::optional<exporter::TbxEntry> pairOf(const Entry& entry, const QString& sourceCode, const QString& targetCode) {
    QString source, target;
    for (const LangSec& sec : entry) {
        if (sec.terms.isEmpty() || !sec.lang) continue;
        if (*sec.lang == sourceCode) source = sec.terms.first();
        else if (*sec.lang == targetCode) target = sec.terms.first();
    }
    if (source.isEmpty() || target.isEmpty()) return std::nullopt;
    return exporter::TbxEntry{0, source, target};
}

LeftOut countLeftOut(const TermbaseScan& scan, const OpenedTermbase& out) {
    LeftOut left;
    left.details = scan.details;
    left.header = scan.header;
    left.backRecords = scan.backRecords;
    left.conceptIds = scan.conceptIds;
    left.fileDetails = scan.fileDetails;
    int entriesWithText = 0, terms = 0;
    QSet<QString> seen;
    for (const Entry& entry : scan.entries) {
        if (hasText(entry)) ++entriesWithText;
        for (const LangSec& sec : entry) {
            bool secHasText = false;
            for (const QString& term : sec.terms)
                if (!term.isEmpty()) ++terms, secHasText = true;
            if (!secHasText || !sec.lang || *sec.lang == out.sourceCode || *sec.lang == out.targetCode) continue;
            if (!seen.contains(*sec.lang)) {
                seen.insert(*sec.lang);
                left.languages.append(*sec.lang);
            }
        }
    }
    left.concepts = entriesWithText - int(out.terms.size());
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
    const bool twoCodes = scan.firstCodes.size() >= 2;
    out.sourceCode = twoCodes ? scan.firstCodes[0].value_or(QStringLiteral("Source")) : QStringLiteral("Source");
    out.targetCode = twoCodes ? scan.firstCodes[1].value_or(QStringLiteral("Target")) : QStringLiteral("Target");
    QList<exporter::TbxEntry> pairs;
    pairs.reserve(scan.entries.size());
    bool anyTerm = false, anyText = false;
    for (const Entry& entry : scan.entries) {
        for (const LangSec& sec : entry) anyTerm = anyTerm || !sec.terms.isEmpty();
        anyText = anyText || hasText(entry);
        if (auto pair = pairOf(entry, out.sourceCode, out.targetCode)) pairs.append(*pair);
    }
    // A file whose every term is empty is an empty termbase, such as "New" writes.
    if (pairs.isEmpty() && (anyText || !anyTerm)) return makeError(kNoTermsText);
    // Codes equal but for case would name both columns alike and save a file that cannot open.
    if (Status codes = checkCodesDiffer(out.sourceCode, out.targetCode); !codes) return codes.error();
    out.terms = mergeBySource(pairs);
    out.leftOut = countLeftOut(scan, out);
    return out;
}

Result<OpenedTermbase> readTermbaseFile(const QString& path) {
    // Regular files only, within the size the exchange readers accept.
    auto bytes = importers::readXmlFile(path, QStringLiteral("TBX files"));
    if (!bytes) return makeError(bytes.errorMessage(), kReadError);
    return parseTermbase(*bytes);
}

Result<QByteArray> termbaseBytes(const QString& sourceLabel, const QString& targetLabel,
                                 const QList<exporter::TbxEntry>& entries) {
    if (Status codes = checkCodes(sourceLabel, targetLabel); !codes) return codes.error();
    const QList<exporter::TbxEntry> written = entries.isEmpty() ? QList<exporter::TbxEntry>{{0, {}, {}}} : entries;
    return xml::serialize(exporter::tbxDocument(py::lower(sourceLabel), py::lower(targetLabel), written),
                          exporter::exchangeWriteOptions(exporter::kTbxDeclaration));
}

TermRows mergeBySource(const QList<exporter::TbxEntry>& entries) {
    TermRows out;
    out.reserve(entries.size());
    QHash<QString, qsizetype> index;
    index.reserve(entries.size());
    for (const exporter::TbxEntry& e : entries) {
        const auto it = index.constFind(e.source);
        if (it != index.constEnd()) {
            out[*it].second = e.target;
            continue;
        }
        index.insert(e.source, out.size());
        out.append({e.source, e.target});
    }
    return out;
}

}  // namespace tess::termbase
