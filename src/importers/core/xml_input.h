#pragma once
// Shared plumbing of the exchange-format readers: reading the file, checking the raw bytes and
// wording parser errors. The parser loads no external entity or DTD and bounds the expansion of
// internal entities, so a hostile file can neither reach other files nor blow up in memory; the
// byte check refuses an element with thousands of attributes, which the parser would take seconds
// or minutes over.

#include "platform/result.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <optional>

namespace tess::importers {

// Bound on the characters one internal entity reference may expand to.
constexpr int kEntityExpansionLimit = 4096;

// The whole file, read as readInputFile does with kExchangeFileSizeLimit; `kind` names the format's
// files in the size message ("TMX files").
Result<QByteArray> readXmlFile(const QString& path, const QString& kind);

// A Parse error worded like xmlErrorText when a start tag carries more attributes than any format
// of ours has use for. Every XML reader runs it over its bytes before parsing them.
Status checkXmlInput(QByteArrayView bytes);

void configureXmlReader(QXmlStreamReader& xml);

// The parser's description of the error, with its place: "<what>: line L, column C".
QString xmlErrorText(const QXmlStreamReader& xml);

// An attribute by namespace and local name; nullopt when the element does not carry it.
std::optional<QString> attributeValue(const QXmlStreamAttributes& attributes, QStringView namespaceUri,
                                      QStringView name);

inline const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

}  // namespace tess::importers
