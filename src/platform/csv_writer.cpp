/*
 * Builds CSV text in memory: a field is scanned for characters that would split the record, quoted
 * if one is found, and joined into records that end with the terminator.
 */
#include "platform/csv_writer.h"

namespace tess::csv {

namespace {

bool needsQuotes(const QString& field, const WriteOptions& o) {
    for (QChar c : field) {
        // CR and LF force quotes even under another terminator, and so does any single character
        // of a longer one.
        if (c == o.delimiter || c == o.quote || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            o.lineTerminator.contains(c))
            return true;
    }
    return false;
}

void appendField(QString& out, const QString& field, const WriteOptions& o) {
    if (!needsQuotes(field, o)) {
        out += field;
        return;
    }
    out += o.quote;
    for (QChar c : field) {
        // With the default quote character, a"b becomes "a""b".
        if (c == o.quote) out += o.quote;
        out += c;
    }
    out += o.quote;
}

}  // namespace

QString formatRecord(const QStringList& fields, const WriteOptions& options) {
    QString out;
    // A record without fields goes to the other branch and writes the terminator alone, so the two
    // stay distinct.
    if (fields.size() == 1 && fields.front().isEmpty()) {
        out += options.quote;
        out += options.quote;
    } else {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0) out += options.delimiter;
            appendField(out, fields[i], options);
        }
    }
    out += options.lineTerminator;
    return out;
}

QString formatRecords(const QList<QStringList>& records, const WriteOptions& options) {
    QString out;
    for (const QStringList& r : records) out += formatRecord(r, options);
    return out;
}

}  // namespace tess::csv
