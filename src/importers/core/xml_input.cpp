/*
 * Carries XML input from disk to parser: the bytes are read under a size limit, checked before
 * parsing, and handed to a reader configured here, with helpers for error text and attributes.
 */
#include "importers/core/xml_input.h"

#include "importers/core/import_error.h"
#include "platform/xml_guard.h"

namespace tess::importers {

Result<QByteArray> readXmlFile(const QString& path, const QString& kind) {
    return readInputFile(path, kExchangeFileSizeLimit, kind);
}

Status checkXmlInput(QByteArrayView bytes) {
    const auto failure = xml::checkAttributeCounts(bytes);
    if (!failure) return {};
    return importError(ImportErrorKind::Parse, QStringLiteral("%1: line %2").arg(failure->description).arg(failure->line));
}

void configureXmlReader(QXmlStreamReader& xml) {
    xml.setNamespaceProcessing(true);
    xml.setEntityExpansionLimit(kEntityExpansionLimit);
}

QString xmlErrorText(const QXmlStreamReader& xml) {
    QString what = xml.errorString();
    while (what.endsWith(u'.')) what.chop(1);
    return QStringLiteral("%1: line %2, column %3").arg(what).arg(xml.lineNumber()).arg(xml.columnNumber());
}

std::optional<QString> attributeValue(const QXmlStreamAttributes& attributes, QStringView namespaceUri,
                                      QStringView name) {
    // Both parts must match; an attribute present with an empty value gives an empty string, not
    // nullopt.
    for (const auto& a : attributes)
        if (a.namespaceUri() == namespaceUri && a.name() == name) return a.value().toString();
    return std::nullopt;
}

}  // namespace tess::importers
