#pragma once
// TMX 1.4 as the table export writes it, and the pieces of its tree for other TMX writers.
//
//   <?xml version='1.0' encoding='utf-8'?>
//   <tmx version="1.4">
//     <header creationtool="Tessaroven" creationtoolversion="1.0" segtype="sentence" o-tmf="Tessaroven"
//             adminlang="en" srclang="en" datatype="plaintext"/>          (one line)
//     <body>
//       <tu>
//         <tuv xml:lang="en">
//           <seg>...</seg>
//         </tuv>
//         <tuv xml:lang="de">
//           <seg>...</seg>
//         </tuv>
//       </tu>
//     </body>
//   </tmx>
//
// Two blanks a level, CR LF line ends (the last line too); <body/> without units.

#include "export/core/export_text.h"
#include "platform/xml_writer.h"

#include <vector>

namespace tess::exporter {

inline const QString kTmxDeclaration = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>");
// The memory format the units come from: the program's own table.
inline const QString kTmxOriginalFormat = QStringLiteral("Tessaroven");

// The table export's header: seven attributes, no content.
xml::Element tmxHeader(const QString& srcLang);

// <tu> with the source <tuv> first, each holding one <seg>; texts are written as given.
xml::Element tmxUnit(const QString& srcLang, const QString& tgtLang, const QString& source, const QString& target);

// <tmx version="1.4"> holding the header and <body> with the units.
xml::Element tmxDocument(xml::Element header, std::vector<xml::Element> units);

// Pretty printing, two blanks, CR LF, the given declaration.
xml::WriteOptions exchangeWriteOptions(const QString& declaration);

// The table export: codes are the labels lower-cased (nothing else); a row is written when its
// source and target are both non-empty after trimming white space; the trimmed texts are then
// cleaned of tags and marks (and not trimmed again).
Result<QByteArray> tmxBytes(const HeaderLabels& labels, const QList<ExportRow>& rows);

// Logs "TMX file saved: ".
Status saveTmx(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows);

}  // namespace tess::exporter
