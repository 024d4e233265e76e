#include "importers/core/xml_input.h"

#include "importers/core/import_error.h"

#include <QFileInfo>

namespace tess::importers {

Result<std::unique_ptr<QFile>> openXmlFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return importError(ImportErrorKind::FileMissing, QStringLiteral("No such file or directory: '%1'").arg(path));
    if (info.isDir())
        return importError(ImportErrorKind::FileUnreadable, QStringLiteral("Is a directory: '%1'").arg(path));
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return importError(ImportErrorKind::FileUnreadable, QStringLiteral("%1: '%2'").arg(file->errorString(), path));
    return file;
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
    for (const auto& a : attributes)
        if (a.namespaceUri() == namespaceUri && a.name() == name) return a.value().toString();
    return std::nullopt;
}

}  // namespace tess::importers
