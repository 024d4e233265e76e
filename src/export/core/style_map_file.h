#pragma once
// The style map on disk: <Styles> holding one <Style id="N"> per entry, in map order, whose text
// is the run-properties XML stored as escaped character data. Pure ASCII (everything else as a
// decimal character reference), no declaration, no namespace. Two layouts exist:
//   indented (the exporter's "settings/docx_styles.xml"):
//     <Styles>
//       <Style id="1">&lt;w:rPr ...&gt;
//       &lt;w:b/&gt;
//     &lt;/w:rPr&gt;
//     </Style>
//     </Styles>
//   compact (a project's styles.xml): the same elements with nothing between them and no line end
//   after the root.
// Reading accepts either.

#include "platform/result.h"
#include "platform/style_map.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace tess::exporter {

// Style number -> run-properties XML; the same map type the DOCX reader fills and the workspace
// keeps. Its order (the order of insertion) is the order of the file.
using StyleMap = tess::StyleMap;

inline const QString STYLE_MAP_FILE = QStringLiteral("settings/docx_styles.xml");

enum class StyleMapLayout { Indented, Compact };

Result<QByteArray> styleMapBytes(const StyleMap& styles, StyleMapLayout layout = StyleMapLayout::Indented);

// The root may have any name; its direct <Style> children are read in order (a later id replaces
// the text of an earlier one), everything else is ignored. An id must read as an integer in the
// lenient decimal form ("007" is 7, surrounding blanks allowed); a missing or other id fails the
// whole read, as does XML that is not well formed.
Result<StyleMap> parseStyleMap(const QByteArray& bytes);

// Replaces the file whole or leaves it untouched; logs nothing.
Status saveStylesToFile(const QString& filepath, const StyleMap& styles,
                        StyleMapLayout layout = StyleMapLayout::Indented);

// Logs nothing; a failure returns no map at all.
Result<StyleMap> loadStylesFromFile(const QString& filepath);

}  // namespace tess::exporter
