/*
 * Turns export rows into an XLIFF 2.0 file. saveXliff gives saveExportFile a callback that runs
 * xliffBytes, which picks and cleans the rows, and xliffDocument then builds the element tree that
 * is serialized. The tree builder filters nothing itself, so an empty segment list has to be
 * stopped before it is called.
 */
#include "export/core/xliff_writer.h"

#include "export/core/tmx_writer.h"
#include "platform/pytext.h"

namespace tess::exporter {

xml::Element xliffDocument(const QString& srcLang, const QString& tgtLang, const QString& original,
                           const QList<XliffSegment>& segments) {
    xml::Element xliff(QStringLiteral("xliff"));
    xliff.setAttribute(QStringLiteral("xmlns"), kXliffNamespace);
    xliff.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xliff.setAttribute(QStringLiteral("srcLang"), srcLang);
    xliff.setAttribute(QStringLiteral("trgLang"), tgtLang);
    xml::Element& file = xliff.addChild(QStringLiteral("file"));
    file.setAttribute(QStringLiteral("id"), QStringLiteral("f1"));
    file.setAttribute(QStringLiteral("original"), original);
    xml::Element& unit = file.addChild(QStringLiteral("unit"));
    unit.setAttribute(QStringLiteral("id"), QStringLiteral("u1"));
    unit.children.reserve(size_t(segments.size()));
    for (const XliffSegment& s : segments) {
        xml::Element& segment = unit.addChild(QStringLiteral("segment"));
        segment.setAttribute(QStringLiteral("id"), QString::number(s.rowIndex + 1));
        segment.addChild(QStringLiteral("source"), s.source);
        segment.addChild(QStringLiteral("target"), s.target);
    }
    return xliff;
}

Result<QByteArray> xliffBytes(const HeaderLabels& labels, const QList<ExportRow>& rows, const QString& fileName) {
    QList<XliffSegment> segments;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString source = py::strip(rows[i].source);
        const QString target = py::strip(rows[i].target);
        if (source.isEmpty() || target.isEmpty()) continue;
        // The index is the one in the unfiltered list, so skipped rows leave gaps in the ids: with
        // rows 0 and 2 filled and row 1 blank, the segments get the ids 1 and 3.
        segments.append(XliffSegment{i, cleanExportText(source), cleanExportText(target)});
    }
    // Export::save_as looks for this code to show a warning instead of the failure box.
    if (segments.isEmpty()) return makeError(kNothingToExport, kNothingToExportCode);
    return xml::serialize(xliffDocument(py::lower(labels.source), py::lower(labels.target), fileNameOnly(fileName), segments),
                          exchangeWriteOptions(QString()));
}

Status saveXliff(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("XLIFF file saved: "),
                          [&] { return xliffBytes(labels, rows, fileName); });
}

}  // namespace tess::exporter
