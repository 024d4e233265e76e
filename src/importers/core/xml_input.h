#pragma once
// Shared plumbing of the exchange-format readers: opening the file and wording parser errors.
// The parser loads no external entity or DTD and bounds the expansion of internal entities, so a
// hostile file can neither reach other files nor blow up in memory.

#include "platform/result.h"

#include <QFile>
#include <QString>
#include <QXmlStreamReader>
#include <memory>

namespace tess::importers {

// Bound on the characters one internal entity reference may expand to.
constexpr int kEntityExpansionLimit = 4096;

// Opens the file for reading; FileMissing or FileUnreadable with the reason when it cannot.
Result<std::unique_ptr<QFile>> openXmlFile(const QString& path);

void configureXmlReader(QXmlStreamReader& xml);

// The parser's description of the error, with its place: "<what>: line L, column C".
QString xmlErrorText(const QXmlStreamReader& xml);

// An attribute by namespace and local name; nullopt when the element does not carry it.
std::optional<QString> attributeValue(const QXmlStreamAttributes& attributes, QStringView namespaceUri,
                                      QStringView name);

inline const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

}  // namespace tess::importers
