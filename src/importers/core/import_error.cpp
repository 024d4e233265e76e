#include "importers/core/import_error.h"

#include "platform/utf8_text.h"

#include <QFile>
#include <QFileInfo>

namespace tess::importers {

Result<QByteArray> readInputFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return importError(ImportErrorKind::FileMissing, QStringLiteral("No such file or directory: '%1'").arg(path));
    if (info.isDir())
        return importError(ImportErrorKind::FileUnreadable, QStringLiteral("Is a directory: '%1'").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return importError(ImportErrorKind::FileUnreadable,
                           QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return importError(ImportErrorKind::FileUnreadable,
                           QStringLiteral("%1: '%2'").arg(file.errorString(), path));
    return bytes;
}

Result<QString> readUtf8File(const QString& path) {
    auto bytes = readInputFile(path);
    if (!bytes) return bytes.error();
    auto text = text::decodeUtf8Strict(*bytes);
    if (!text) return importError(ImportErrorKind::Content, text.errorMessage());
    return std::move(text).value();
}

}  // namespace tess::importers
