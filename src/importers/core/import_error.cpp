/*
 * Builds the errors the readers return and does the input work they share. readUtf8File goes
 * through readInputFile, whose errors it hands on unchanged, and then decodes. overLineCap returns
 * only a bool, so the matching error is the caller's to build.
 */
#include "importers/core/import_error.h"

#include "platform/input_file.h"
#include "platform/utf8_text.h"

namespace tess::importers {

Result<QByteArray> readInputFile(const QString& path, qint64 maxBytes, const QString& kind) {
    auto bytes = input::readRegularFile(path, maxBytes, kind);
    if (bytes) return std::move(bytes).value();
    // Every failure but Missing, an oversized file included, becomes FileUnreadable; the message
    // is kept.
    const auto kindOf = input::inputErrorOf(bytes.error()) == input::InputError::Missing ? ImportErrorKind::FileMissing
                                                                                        : ImportErrorKind::FileUnreadable;
    return importError(kindOf, bytes.errorMessage());
}

Error tooManyLinesError(const QString& path) {
    // The message spells the number out, so changing kLineCap fails the build here instead of
    // leaving a wrong number in the text.
    static_assert(kLineCap == 1000000, "the message names the cap");
    return importError(ImportErrorKind::TooManyLines,
                       u'\'' + path +
                           QStringLiteral("' has more than 1,000,000 lines or records; text, CSV and tab-delimited "
                                          "files are opened up to 1,000,000."));
}

Error tooManyParagraphsError(const QString& path) {
    static_assert(kParagraphCap == 1000000, "the message names the cap");
    return importError(ImportErrorKind::TooManyLines,
                       u'\'' + path +
                           QStringLiteral("' has more than 1,000,000 paragraphs; DOCX files are opened up to 1,000,000."));
}

Error readerFailure(const QString& path, const QString& what) {
    return importError(ImportErrorKind::Unexpected, what + QStringLiteral(": '") + path + u'\'');
}

bool overLineCap(QStringView text, bool (*isLineEnd)(char16_t c), qsizetype cap) {
    qsizetype lines = 0;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!isLineEnd(c)) continue;
        // Steps over the LF so that CR LF counts once; reached only if isLineEnd accepts CR.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        if (++lines > cap) return true;
        start = i + 1;
    }
    return lines + (start < n ? 1 : 0) > cap;
}

Result<QString> readUtf8File(const QString& path) {
    auto bytes = readInputFile(path, kTextFileSizeLimit, QStringLiteral("Text files"));
    if (!bytes) return bytes.error();
    auto text = text::decodeUtf8Strict(*bytes);
    if (!text) return importError(ImportErrorKind::Content, text.errorMessage());
    return std::move(text).value();
}

}  // namespace tess::importers
