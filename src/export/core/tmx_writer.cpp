/*
 * Builds a TMX 1.4 document as an element tree and serializes it with CR LF line ends. tmxBytes
 * turns each usable row into a unit with one variant per language, puts the units under the body
 * after the header, and serializes the tree. The other functions are separate building steps that
 * take their languages, texts and XML declaration as arguments.
 */
#include "export/core/tmx_writer.h"

#include "platform/pytext.h"

namespace tess::exporter {

xml::Element tmxHeader(const QString& srcLang) {
    xml::Element header(QStringLiteral("header"));
    header.setAttribute(QStringLiteral("creationtool"), QStringLiteral("Tessaroven"));
    header.setAttribute(QStringLiteral("creationtoolversion"), QStringLiteral("1.0"));
    header.setAttribute(QStringLiteral("segtype"), QStringLiteral("sentence"));
    // Required by the TMX 1.4 DTD; strict readers refuse a header without them.
    header.setAttribute(QStringLiteral("o-tmf"), kTmxOriginalFormat);
    header.setAttribute(QStringLiteral("adminlang"), QStringLiteral("en"));
    header.setAttribute(QStringLiteral("srclang"), srcLang);
    header.setAttribute(QStringLiteral("datatype"), QStringLiteral("plaintext"));
    return header;
}

xml::Element tmxUnit(const QString& srcLang, const QString& tgtLang, const QString& source, const QString& target) {
    xml::Element tu(QStringLiteral("tu"));
    // The source variant comes first, then the target. The tuv reference is used only within its
    // own pass, because adding the next child may move the earlier ones.
    for (const auto& [lang, text] : {std::pair{srcLang, source}, std::pair{tgtLang, target}}) {
        xml::Element& tuv = tu.addChild(QStringLiteral("tuv"));
        tuv.setAttribute(QStringLiteral("xml:lang"), lang);
        tuv.addChild(QStringLiteral("seg"), text);
    }
    return tu;
}

xml::Element tmxDocument(xml::Element header, std::vector<xml::Element> units) {
    xml::Element tmx(QStringLiteral("tmx"));
    tmx.setAttribute(QStringLiteral("version"), QStringLiteral("1.4"));
    // The header has to be appended before the body, as TMX fixes that order.
    tmx.append(std::move(header));
    tmx.addChild(QStringLiteral("body")).children = std::move(units);
    return tmx;
}

xml::WriteOptions exchangeWriteOptions(const QString& declaration) {
    xml::WriteOptions o;
    o.declaration = declaration;
    o.pretty = true;
    o.indent = QStringLiteral("  ");
    o.lineEnd = QStringLiteral("\r\n");
    o.finalLineEnd = true;
    return o;
}

Result<QByteArray> tmxBytes(const HeaderLabels& labels, const QList<ExportRow>& rows) {
    // The lower-cased source label goes into both the header's srclang and the first variant of
    // each unit, so the two match: "EN-US" is written as "en-us" in both places.
    const QString srcLang = py::lower(labels.source);
    const QString tgtLang = py::lower(labels.target);
    std::vector<xml::Element> units;
    for (const ExportRow& r : rows) {
        const QString source = py::strip(r.source);
        const QString target = py::strip(r.target);
        // A row with nothing but blanks on either side yields no unit, so an untranslated segment
        // is left out. If no row qualifies, the document still has its header and an empty body.
        if (source.isEmpty() || target.isEmpty()) continue;
        units.push_back(tmxUnit(srcLang, tgtLang, cleanExportText(source), cleanExportText(target)));
    }
    return xml::serialize(tmxDocument(tmxHeader(srcLang), std::move(units)), exchangeWriteOptions(kTmxDeclaration));
}

Status saveTmx(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("TMX file saved: "), [&] { return tmxBytes(labels, rows); });
}

}  // namespace tess::exporter
