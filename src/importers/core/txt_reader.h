#pragma once
// Plain-text source documents: one segment a line.

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tess::importers {

class TxtHandler {
public:
    // Reads and splits the whole file at once. The file must be UTF-8 (a Content error names the
    // first bad byte); a leading byte order mark is dropped. A missing or unreadable file gives
    // FileMissing or FileUnreadable; a file of more than kLineCap lines (as splitTxtLines counts
    // them) gives TooManyLines before a line is built.
    static Result<TxtHandler> open(const QString& file_path);

    const QStringList& read_file() const { return lines; }

    QString file_path;
    QStringList lines;
};

// Lines end at LF, CR, CR LF (one break), VT, FF, U+001C..U+001E, U+0085, U+2028 and U+2029. Ends
// are not kept, nothing is trimmed, and a final line end adds no empty line.
QStringList splitTxtLines(QStringView text);

}  // namespace tess::importers
