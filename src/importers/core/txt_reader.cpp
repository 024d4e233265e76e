/*
 * Loads a plain-text file whole and splits it into lines held by the returned handler. The line
 * cap is checked on the decoded text first, so an oversized file is never split.
 */
#include "importers/core/txt_reader.h"

#include "importers/core/import_error.h"
#include "platform/pytext.h"

namespace tess::importers {

QStringList splitTxtLines(QStringView text) { return py::splitLines(text); }

Result<TxtHandler> TxtHandler::open(const QString& file_path) {
    auto text = readUtf8File(file_path);
    if (!text) return text.error();
    if (overLineCap(*text, [](char16_t c) { return py::isLineBoundary(c); })) return tooManyLinesError(file_path);
    TxtHandler handler;
    handler.file_path = file_path;
    handler.lines = splitTxtLines(*text);
    return handler;
}

}  // namespace tess::importers
