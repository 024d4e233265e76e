#include "importers/core/tab_delimited_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "platform/pytext.h"
#include "platform/utf8_text.h"

namespace tess::importers {

namespace {

QStringList fieldsOf(QStringView line) {
    QStringList fields;
    for (QStringView f : line.split(u'\t')) fields.append(py::strip(f));
    return fields;
}

}  // namespace

BilingualReadResult parseTabDelimited(QStringView text, bool use_header) {
    BilingualReadResult result;
    const QList<QString> lines = text::splitUniversalLines(text);
    qsizetype first = 0;
    if (use_header && !lines.isEmpty()) {
        const QStringList header = fieldsOf(lines.first());
        if (header.size() >= 2) {
            result.source_lang = header[0];
            result.target_lang = header[1];
        }
        first = 1;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringList fields = fieldsOf(lines[i]);
        result.append(fields[0], fields.size() > 1 ? fields[1] : QString());
    }
    return result;
}

Result<BilingualReadResult> readTabDelimitedFile(const QString& file_path, bool use_header) {
    logger().info(QStringLiteral("Reading Tab-Delimited Text file..."));
    logger().info(QStringLiteral("Opening file: ") + file_path);
    auto text = readUtf8File(file_path);
    if (!text) {
        if (importErrorKind(text.error()) != ImportErrorKind::Content)
            logger().error(QStringLiteral("Failed to read Tab-Delimited Text file: ") + text.errorMessage());
        return text.error();
    }
    if (overLineCap(*text, [](char16_t c) { return c == u'\n' || c == u'\r'; })) return tooManyLinesError(file_path);
    BilingualReadResult result = parseTabDelimited(*text, use_header);
    logger().info(QStringLiteral("Total segments read: %1").arg(result.size()));
    return result;
}

}  // namespace tess::importers
