#include "importers/core/tab_delimited_reader.h"

#include "app/core/logger.h"
#include "importers/core/import_error.h"
#include "platform/pytext.h"

namespace tess::importers {

namespace {

// The two fields a line gives. The whole line is trimmed first and then split, so tabs at its ends
// go with the blanks and the fields keep the blanks next to their tabs. Further fields are never
// built, so a line of millions of tabs costs no more than a short one.
struct FirstFields {
    QString first;
    QString second;
    bool hasSecond = false;
};

FirstFields firstFieldsOf(QStringView rawLine) {
    const QStringView line = py::stripView(rawLine);
    FirstFields fields;
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0) {
        fields.first = line.toString();
        return fields;
    }
    fields.first = line.left(tab).toString();
    const QStringView rest = line.mid(tab + 1);
    const qsizetype nextTab = rest.indexOf(u'\t');
    fields.second = (nextTab < 0 ? rest : rest.left(nextTab)).toString();
    fields.hasSecond = true;
    return fields;
}

// Calls onLine(view) for every line; lines end at LF, CR LF or CR, and text after the last end
// is one more line. Nothing is copied.
template <typename OnLine>
void forEachLine(QStringView text, OnLine onLine) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        onLine(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) onLine(text.mid(start));
}

}  // namespace

BilingualReadResult parseTabDelimited(QStringView text, bool use_header) {
    BilingualReadResult result;
    bool headerDue = use_header;
    forEachLine(text, [&](QStringView line) {
        FirstFields fields = firstFieldsOf(line);
        if (headerDue) {
            headerDue = false;
            if (fields.hasSecond) {
                result.source_lang = std::move(fields.first);
                result.target_lang = std::move(fields.second);
            }
            return;
        }
        result.append(std::move(fields.first), fields.hasSecond ? std::move(fields.second) : QString());
    });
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
