/*
 * Scans XML for a start tag with too many attributes, without building or checking the document.
 * Units and StringUnits both offer count() and at(), so one Scanner serves raw bytes and decoded
 * text alike. Scanner::run() looks at what follows each "<", steps over markup that is not a start
 * tag, and counts attributes in the rest. Its helpers share one forward-moving position and a line
 * counter, and the first tag over the limit ends the scan.
 */
#include "platform/xml_guard.h"

namespace tess::xml {

namespace {

// Code units of the document, whatever their width; only ASCII values matter to the scan.
class Units {
public:
    explicit Units(QByteArrayView bytes) : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size()) {
        detect();
        // Needs the width and start found by detect(). The division drops an incomplete last unit,
        // so 7 bytes at width 2 give 3 units and at() stays within the data for any index below
        // count().
        m_count = (m_size - m_start) / m_width;
    }

    qsizetype count() const { return m_count; }

    char32_t at(qsizetype i) const {
        const unsigned char* p = m_data + m_start + i * m_width;
        switch (m_width) {
        case 1: return p[0];
        case 2: return m_bigEndian ? char32_t(p[0] << 8 | p[1]) : char32_t(p[1] << 8 | p[0]);
        default:
            return m_bigEndian ? char32_t(p[0]) << 24 | char32_t(p[1]) << 16 | char32_t(p[2]) << 8 | p[3]
                               : char32_t(p[3]) << 24 | char32_t(p[2]) << 16 | char32_t(p[1]) << 8 | p[0];
        }
    }

private:
    bool starts(std::initializer_list<unsigned char> prefix) const {
        if (m_size < qsizetype(prefix.size())) return false;
        qsizetype i = 0;
        for (unsigned char c : prefix)
            if (m_data[i++] != c) return false;
        return true;
    }

    void detect() {
        // Four-byte patterns come first because FF FE 00 00 also begins with the two-byte mark FF
        // FE, and 3C 00 00 00 with 3C 00. Patterns without a mark rely on the document opening
        // with "<" and skip nothing. If none matches, the width stays 1.
        if (starts({0x00, 0x00, 0xFE, 0xFF})) set(4, true, 4);
        else if (starts({0xFF, 0xFE, 0x00, 0x00})) set(4, false, 4);
        else if (starts({0x00, 0x00, 0x00, 0x3C})) set(4, true, 0);
        else if (starts({0x3C, 0x00, 0x00, 0x00})) set(4, false, 0);
        else if (starts({0xFE, 0xFF})) set(2, true, 2);
        else if (starts({0xFF, 0xFE})) set(2, false, 2);
        else if (starts({0x00, 0x3C})) set(2, true, 0);
        else if (starts({0x3C, 0x00})) set(2, false, 0);
    }

    void set(int width, bool bigEndian, qsizetype start) {
        m_width = width;
        m_bigEndian = bigEndian;
        m_start = start;
    }

    const unsigned char* m_data;
    qsizetype m_size;
    qsizetype m_start = 0;
    qsizetype m_count = 0;
    int m_width = 1;
    bool m_bigEndian = false;
};

// A document already decoded into UTF-16.
class StringUnits {
public:
    explicit StringUnits(QStringView text) : m_text(text) {}
    qsizetype count() const { return m_text.size(); }
    char32_t at(qsizetype i) const { return m_text[i].unicode(); }

private:
    QStringView m_text;
};

template <typename Units>
class Scanner {
public:
    // Holds the units by reference, so they must outlive the scanner.
    Scanner(const Units& units, int maxAttributes) : u(units), n(units.count()), limit(maxAttributes) {}

    std::optional<GuardFailure> run() {
        while (i < n) {
            const char32_t c = u.at(i);
            if (c == '\n') ++line;
            if (c != '<') {
                ++i;
                continue;
            }
            // Saved now because counting the attributes may move past further line ends inside the
            // tag.
            const qint64 tagLine = line;
            ++i;
            // The longer openings are tested before the bare "!", which would otherwise take
            // comments and CDATA sections for declarations.
            if (startsHere("!--")) skipPast("-->");
            else if (startsHere("![CDATA[")) skipPast("]]>");
            else if (startsHere("?")) skipPast("?>");
            else if (startsHere("!")) skipDeclaration();
            else if (startsHere("/")) skipPast(">");
            else if (countAttributes() > limit)
                return GuardFailure{tagLine, QStringLiteral("An element carries more than %1 attributes").arg(limit)};
        }
        return std::nullopt;
    }

private:
    // Looks ahead without moving, and answers false when the input ends before s does.
    bool startsHere(const char* s) const {
        qsizetype k = i;
        for (; *s; ++s, ++k)
            if (k >= n || u.at(k) != char32_t(*s)) return false;
        return true;
    }

    void advance() {
        if (u.at(i) == '\n') ++line;
        ++i;
    }

    void skipPast(const char* end) {
        while (i < n && !startsHere(end)) advance();
        // Moves over the terminator itself. If it was never found, the position is already at the
        // end of the input and nothing more happens.
        for (; *end && i < n; ++end) advance();
    }

    // Expects to stand on the opening quote. A value without a closing quote runs to the end of
    // the input.
    void skipQuoted() {
        const char32_t quote = u.at(i);
        advance();
        while (i < n && u.at(i) != quote) advance();
        if (i < n) advance();
    }

    // <!DOCTYPE ...> with its internal subset, whose declarations may hold ">" in quotes or comments.
    void skipDeclaration() {
        // Counts open square brackets. In <!DOCTYPE a [<!ENTITY b "x>y">]> the first ">" is
        // skipped with its quotes, the second is at depth 1, and only the last, at depth 0, ends
        // the declaration.
        int depth = 0;
        while (i < n) {
            const char32_t c = u.at(i);
            if (c == '"' || c == '\'') {
                skipQuoted();
            } else if (startsHere("<!--")) {
                skipPast("-->");
            } else {
                if (c == '[') ++depth;
                else if (c == ']') --depth;
                advance();
                if (c == '>' && depth <= 0) return;
            }
        }
    }

    // A start tag: every "=" outside a quoted value begins an attribute (or a namespace declaration,
    // which the parser handles the same way).
    qsizetype countAttributes() {
        qsizetype count = 0;
        while (i < n) {
            const char32_t c = u.at(i);
            if (c == '"' || c == '\'') {
                skipQuoted();
                continue;
            }
            advance();
            if (c == '>') break;
            // Stops as soon as the answer is known: with a limit of 4096, at the 4097th "=". In <a
            // b="1" c="x=y"> the count is 2, since the "=" inside the quotes is skipped.
            if (c == '=' && ++count > limit) break;
        }
        return count;
    }

    const Units& u;
    const qsizetype n;
    const int limit;
    qsizetype i = 0;
    qint64 line = 1;
};

}  // namespace

std::optional<GuardFailure> checkAttributeCounts(QByteArrayView bytes, int maxAttributes) {
    const Units units(bytes);
    return Scanner<Units>(units, maxAttributes).run();
}

std::optional<GuardFailure> checkAttributeCounts(QStringView text, int maxAttributes) {
    const StringUnits units(text);
    return Scanner<StringUnits>(units, maxAttributes).run();
}

}  // namespace tess::xml
