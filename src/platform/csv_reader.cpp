#include "platform/csv_reader.h"

#include <utility>

namespace tess::csv {

namespace {

enum class State { StartRecord, StartField, InField, InQuotedField, QuoteInQuotedField, EatCrNl };

constexpr char16_t kDelimiter = u',';
constexpr char16_t kQuote = u'"';

class Parser {
public:
    // keepFields false: every field is checked as it is read but none is kept, and records come
    // out empty; enough to count them. Otherwise a record keeps its first options.keptFields.
    Parser(const ReadOptions& options, bool keepFields)
        : m_limit(options.fieldSizeLimit), m_kept(keepFields ? options.keptFields : 0), m_keep(m_kept != 0) {}

    // Feeds one line's text and its end (empty for a last line without one), then the
    // end-of-line event.
    Status feedLine(QStringView text, QStringView end) {
        for (QStringView part : {text, end})
            for (qsizetype i = 0; i < part.size(); ++i)
                if (auto s = process(part[i], false); !s) return s;
        return process(QChar(), true);
    }

    bool recordComplete() const { return m_state == State::StartRecord; }

    // End of input: a field still open (a quote left open, typically) ends there.
    bool finishPending() {
        if (m_fieldLength != 0 || m_state == State::InQuotedField) {
            saveField();
            return true;
        }
        return false;
    }

    QStringList takeRecord() {
        QStringList r = std::move(m_fields);
        m_fields.clear();
        m_keep = m_kept != 0;
        return r;
    }

private:
    Status process(QChar c, bool eol) {
        const bool lineBreak = !eol && (c == u'\n' || c == u'\r');
        switch (m_state) {
        case State::StartRecord:
            if (eol) return {};  // empty line: a record without fields
            if (lineBreak) {
                m_state = State::EatCrNl;
                return {};
            }
            m_state = State::StartField;
            [[fallthrough]];
        case State::StartField:
            if (lineBreak || eol) {
                saveField();
                m_state = eol ? State::StartRecord : State::EatCrNl;
            } else if (c == kQuote) {
                m_state = State::InQuotedField;
            } else if (c == kDelimiter) {
                saveField();
            } else {
                if (auto s = addChar(c); !s) return s;
                m_state = State::InField;
            }
            return {};
        case State::InField:
            if (lineBreak || eol) {
                saveField();
                m_state = eol ? State::StartRecord : State::EatCrNl;
            } else if (c == kDelimiter) {
                saveField();
                m_state = State::StartField;
            } else {
                return addChar(c);
            }
            return {};
        case State::InQuotedField:
            if (eol) return {};
            if (c == kQuote) {
                m_state = State::QuoteInQuotedField;
                return {};
            }
            return addChar(c);
        case State::QuoteInQuotedField:
            if (!eol && c == kQuote) {
                m_state = State::InQuotedField;
                return addChar(c);
            }
            if (!eol && c == kDelimiter) {
                saveField();
                m_state = State::StartField;
            } else if (lineBreak || eol) {
                saveField();
                m_state = eol ? State::StartRecord : State::EatCrNl;
            } else {
                m_state = State::InField;
                return addChar(c);
            }
            return {};
        case State::EatCrNl:
            if (eol) {
                m_state = State::StartRecord;
                return {};
            }
            if (lineBreak) return {};
            return makeError(QStringLiteral("new-line character seen in unquoted field"));
        }
        return {};
    }

    Status addChar(QChar c) {
        // The limit counts characters; the second half of a surrogate pair adds none.
        if (!c.isLowSurrogate() || !m_afterHighSurrogate) {
            if (m_fieldLength >= m_limit)
                return makeError(QStringLiteral("field larger than field limit (%1)").arg(m_limit));
            ++m_fieldLength;
        }
        m_afterHighSurrogate = c.isHighSurrogate();
        if (m_keep) m_field += c;
        return {};
    }

    void saveField() {
        // A copy of exactly the field's size: the buffer, grown while the field was read, stays
        // for the next field instead of going into the record with its spare room.
        if (m_keep) {
            m_fields.append(QString(m_field.constData(), m_field.size()));
            m_keep = m_kept == kAllFields || m_fields.size() < m_kept;
        }
        m_field.resize(0);
        m_fieldLength = 0;
        m_afterHighSurrogate = false;
    }

    qsizetype m_limit;
    qsizetype m_kept;  // kAllFields, or how many fields a record keeps
    bool m_keep;       // whether the field being read is kept
    State m_state = State::StartRecord;
    QString m_field;
    qsizetype m_fieldLength = 0;
    bool m_afterHighSurrogate = false;
    QStringList m_fields;
};

// Calls feed(text, end) for every line, in order: `end` is the line's end as written ("\n", "\r\n"
// or "\r"), empty for a last line without one. Nothing is copied.
template <typename Feed>
Status forEachLine(QStringView text, Feed feed) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        const qsizetype endStart = i;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        if (auto s = feed(text.mid(start, endStart - start), text.mid(endStart, i + 1 - endStart)); !s) return s;
        start = i + 1;
    }
    if (start < n) return feed(text.mid(start), QStringView());
    return {};
}

// One pass over the text; onRecord sees each record as it is completed.
Status parse(QStringView text, const ReadOptions& options, bool keepFields,
             const std::function<Status(QStringList&&)>& onRecord) {
    Parser parser(options, keepFields);
    const auto feed = [&](QStringView line, QStringView end) -> Status {
        // With translated line ends every end reads as one "\n", inside quoted fields too.
        if (auto s = parser.feedLine(line, options.translateNewlines && !end.isEmpty() ? QStringView(u"\n") : end); !s)
            return s;
        if (parser.recordComplete()) return onRecord(parser.takeRecord());
        return {};
    };
    if (auto s = forEachLine(text, feed); !s) return s;
    if (!parser.recordComplete() && parser.finishPending()) return onRecord(parser.takeRecord());
    return {};
}

}  // namespace

Status readEach(QStringView text, const ReadOptions& options, const std::function<Status(QStringList&& record)>& onRecord) {
    if (options.recordLimit >= 0) {
        qsizetype records = 0;
        const Status counted = parse(text, options, false, [&](QStringList&&) -> Status {
            if (++records <= options.recordLimit) return {};
            return makeError(QStringLiteral("more than %1 records").arg(options.recordLimit), kTooManyRecords);
        });
        if (!counted) return counted;
    }
    return parse(text, options, true, onRecord);
}

Result<QList<QStringList>> readAll(QStringView text, const ReadOptions& options) {
    QList<QStringList> records;
    const Status read = readEach(text, options, [&](QStringList&& record) -> Status {
        records.append(std::move(record));
        return {};
    });
    if (!read) return read.error();
    return records;
}

}  // namespace tess::csv
