#include "platform/csv_reader.h"

#include "platform/utf8_text.h"

namespace tess::csv {

namespace {

enum class State { StartRecord, StartField, InField, InQuotedField, QuoteInQuotedField, EatCrNl };

constexpr char16_t kDelimiter = u',';
constexpr char16_t kQuote = u'"';

class Parser {
public:
    explicit Parser(const ReadOptions& options) : m_limit(options.fieldSizeLimit) {}

    // Feeds one line (with its line end, if it has one), then the end-of-line event.
    Status feedLine(QStringView line) {
        for (qsizetype i = 0; i < line.size(); ++i)
            if (auto s = process(line[i], false); !s) return s;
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
        if (!c.isLowSurrogate() || m_field.isEmpty() || !m_field.back().isHighSurrogate()) {
            if (m_fieldLength >= m_limit)
                return makeError(QStringLiteral("field larger than field limit (%1)").arg(m_limit));
            ++m_fieldLength;
        }
        m_field += c;
        return {};
    }

    void saveField() {
        m_fields.append(std::move(m_field));
        m_field.clear();
        m_fieldLength = 0;
    }

    qsizetype m_limit;
    State m_state = State::StartRecord;
    QString m_field;
    qsizetype m_fieldLength = 0;
    QStringList m_fields;
};

// Lines with their ends; untranslated ends stay as written.
QList<QStringView> rawLines(QStringView text) {
    QList<QStringView> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        lines.append(text.mid(start, i + 1 - start));
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

}  // namespace

Result<QList<QStringList>> readAll(QStringView text, const ReadOptions& options) {
    QList<QStringList> records;
    Parser parser(options);
    const auto feed = [&](QStringView line) -> Status {
        if (auto s = parser.feedLine(line); !s) return s;
        if (parser.recordComplete()) records.append(parser.takeRecord());
        return {};
    };
    if (options.translateNewlines) {
        for (const QString& line : text::splitUniversalLines(text, true))
            if (auto s = feed(line); !s) return s.error();
    } else {
        for (QStringView line : rawLines(text))
            if (auto s = feed(line); !s) return s.error();
    }
    if (!parser.recordComplete() && parser.finishPending()) records.append(parser.takeRecord());
    return records;
}

}  // namespace tess::csv
