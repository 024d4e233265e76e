/*
 * Gives the table exports their shared text cleaning, strict encoding and file step. A writer
 * passes saveExportFile a callback that builds the bytes, so an encoding error from toUtf8Strict
 * comes back before the disk is touched.
 */
#include "export/core/export_text.h"

#include "app/core/logger.h"
#include "platform/atomic_file.h"
#include "platform/xml_writer.h"
#include "table/core/table_text.h"

#include <QRegularExpression>

namespace tess::exporter {

QString cleanExportText(const QString& text) { return table::unwrapTermMarks(table::removeFormattingTags(text)); }

Result<QByteArray> toUtf8Strict(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A complete pair is skipped as a unit, so the test below meets only lone halves,
        // including a high half at the very end of the text.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            // Round-tripping through UTF-8 shows each broken half as a replacement character.
            QString shown = QString::fromUtf8(text.left(40).toUtf8());
            if (n > 40) shown += QStringLiteral("...");
            return Error{QStringLiteral("The text \"%1\" holds a broken character (%2), which UTF-8 files cannot store.")
                             .arg(shown, xml::codePointName(c.unicode()))};
        }
    }
    return text.toUtf8();
}

QString fileNameOnly(const QString& path) {
    // The later of the two separators wins, so "C:\a/b.txt" gives "b.txt"; a path ending in a
    // separator gives an empty name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) return path.mid(slash + 1);
    // Only an ASCII letter counts as a drive: "C:x.txt" gives "x.txt".
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 0x80)
        return path.mid(2);
    return path;
}

Status saveExportFile(const QString& path, const QString& logPrefix,
                      const std::function<Result<QByteArray>()>& build) {
    if (path.isEmpty()) return {};
    Result<QByteArray> bytes = build();
    if (!bytes) return bytes.error();
    if (auto s = writeFileAtomically(path, *bytes); !s) return s;
    logger().info(logPrefix + path);
    return {};
}

}  // namespace tess::exporter
