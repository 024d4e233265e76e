#pragma once
// Reading comma-separated values the way Python's csv.reader does with its default dialect over a
// file opened in text mode: comma separator, double-quote quoting with doubled quotes inside a
// quoted field, no escape character, blanks kept, quoted fields spanning lines.
//
// Records end at a line end outside quotes ("\n", "\r\n" or "\r"); with translated newlines (the
// default) a line end inside a quoted field is read as one "\n". An empty line is a record without
// fields. Malformed quoting is read leniently, as that reader does: text after a closing quote is
// appended to the field, and a quote left open at the end of the input ends its field there.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

namespace tess::csv {

// The longest field accepted, in characters; longer fields make the whole read fail.
constexpr qsizetype kDefaultFieldSizeLimit = 131072;

// No cap on the number of records.
constexpr qsizetype kNoRecordLimit = -1;

// Every field of a record is kept.
constexpr qsizetype kAllFields = -1;

// Error::code of a read refused for its number of records; every other failure carries 0.
constexpr int kTooManyRecords = 1;

struct ReadOptions {
    qsizetype fieldSizeLimit = kDefaultFieldSizeLimit;
    bool translateNewlines = true;  // false: line ends inside quoted fields are kept as written
    // The most records accepted, empty ones included; more make the whole read fail with
    // kTooManyRecords ("more than N records"). They are counted in a first pass that keeps no
    // field, so a refused text costs no memory beyond itself.
    qsizetype recordLimit = kNoRecordLimit;
    // The most fields a record keeps, the first ones; the others are still read and checked (the
    // field size limit, the quoting) but never stored, so a record of millions of fields costs no
    // more than a short one. A record without fields stays apart from one with one empty field.
    qsizetype keptFields = kAllFields;
};

Result<QList<QStringList>> readAll(QStringView text, const ReadOptions& options = {});

// The same read, handing each record over as soon as it is complete instead of holding them all;
// a failure returned by onRecord ends the read with that failure.
Status readEach(QStringView text, const ReadOptions& options, const std::function<Status(QStringList&& record)>& onRecord);

}  // namespace tess::csv
