#pragma once
// XLIFF 2.0 as the table export writes it: no declaration, one <file>, one <unit> (id "u1", which
// the schema requires and merging tools key on), one <segment> per written row with the row's
// 1-based number as id. A table with no row to write has nothing to export: a <unit> without a
// segment is invalid.
//
//   <xliff xmlns="urn:oasis:names:tc:xliff:document:2.0" version="2.0" srcLang="en" trgLang="de">
//     <file id="f1" original="manual.xlf">
//       <unit id="u1">
//         <segment id="1">
//           <source>...</source>
//           <target>...</target>
//         </segment>
//       </unit>
//     </file>
//   </xliff>

#include "export/core/export_text.h"
#include "platform/xml_writer.h"

namespace tess::exporter {

inline const QString kXliffNamespace = QStringLiteral("urn:oasis:names:tc:xliff:document:2.0");

struct XliffSegment {
    qsizetype rowIndex = 0;  // 0-based; the id is rowIndex + 1
    QString source;
    QString target;
};

xml::Element xliffDocument(const QString& srcLang, const QString& tgtLang, const QString& original,
                           const QList<XliffSegment>& segments);

// The table export: codes are the labels lower-cased; `original` is the exported file's own name
// (see fileNameOnly); rows are chosen, trimmed and cleaned as for TMX.
Result<QByteArray> xliffBytes(const HeaderLabels& labels, const QList<ExportRow>& rows, const QString& fileName);

// Logs "XLIFF file saved: ".
Status saveXliff(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows);

}  // namespace tess::exporter
