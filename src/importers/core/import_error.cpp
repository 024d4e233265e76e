#include "importers/core/import_error.h"

#include "platform/input_file.h"
#include "platform/utf8_text.h"

namespace tess::importers {

Result<QByteArray> readInputFile(const QString& path, qint64 maxBytes, const QString& kind) {
    auto bytes = input::readRegularFile(path, maxBytes, kind);
    if (bytes) return std::move(bytes).value();
    const auto kindOf = input::inputErrorOf(bytes.error()) == input::InputError::Missing ? ImportErrorKind::FileMissing
                                                                                        : ImportErrorKind::FileUnreadable;
    return importError(kindOf, bytes.errorMessage());
}

Result<QString> readUtf8File(const QString& path) {
    auto bytes = readInputFile(path, kTextFileSizeLimit, QStringLiteral("Text files"));
    if (!bytes) return bytes.error();
    auto text = text::decodeUtf8Strict(*bytes);
    if (!text) return importError(ImportErrorKind::Content, text.errorMessage());
    return std::move(text).value();
}

}  // namespace tess::importers
