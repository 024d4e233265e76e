#pragma once
// CSV records in the common dialect (the one Python's csv module writes by default): fields
// separated by a comma, a field quoted only when it holds the delimiter, the quote character or
// a line-break character, quotes inside a quoted field doubled, every record ended by CR LF.
// Line breaks inside a field are kept as they are.

#include <QString>
#include <QStringList>

namespace tess::csv {

struct WriteOptions {
    QChar delimiter = QLatin1Char(',');
    QChar quote = QLatin1Char('"');
    QString lineTerminator = QStringLiteral("\r\n");
};

// One record with its terminator. A record of one empty field is written as a quoted empty
// field, so that it does not read back as a blank line.
QString formatRecord(const QStringList& fields, const WriteOptions& options = {});

// All records, one after another.
QString formatRecords(const QList<QStringList>& records, const WriteOptions& options = {});

}  // namespace tess::csv
