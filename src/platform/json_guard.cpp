#include "platform/json_guard.h"

#include <QFile>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tess::json {

namespace {

struct Frame {
    bool object = false;
    qint64 members = 0;
};

using Members = std::vector<std::pair<std::string, Json>>;

// Where each of an open object's members lies, by key. A few members are searched in turn; past
// that, open addressing over their positions, hashed with Qt's per-process seed so that no text
// can be written whose keys all collide.
class KeyIndex {
public:
    // The position of the member named key; members.size() when there is none yet, in which case
    // the index already counts the member the caller appends next.
    std::size_t find(const Members& members, const std::string& key) {
        if (members.size() < kSearchedInTurn) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == key) return i;
            return members.size();
        }
        if (2 * (members.size() + 1) > m_slots.size()) rebuild(members);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
            if (m_slots[slot] == 0) {
                m_slots[slot] = members.size() + 1;
                return members.size();
            }
            if (members[m_slots[slot] - 1].first == key) return m_slots[slot] - 1;
        }
    }

    void clear() { m_slots.clear(); }

private:
    static constexpr std::size_t kSearchedInTurn = 16;

    std::size_t hash(const std::string& key) const { return qHashBits(key.data(), key.size(), m_seed); }

    void rebuild(const Members& members) {
        std::size_t size = 64;
        while (size < 4 * (members.size() + 1)) size *= 2;
        m_slots.assign(size, 0);
        for (std::size_t i = 0; i < members.size(); ++i) {
            std::size_t slot = hash(members[i].first) & (size - 1);
            while (m_slots[slot] != 0) slot = (slot + 1) & (size - 1);
            m_slots[slot] = i + 1;
        }
    }

    std::size_t m_seed = QHashSeed::globalSeed();
    std::vector<std::size_t> m_slots;  // a member's position + 1; 0 marks a free slot
};

// nlohmann's lexer takes a string a byte at a time, with bookkeeping for each: a megabyte-long
// value costs milliseconds. Long strings are therefore decoded here, by the lexer's own rules, and
// the parser sees an empty string in their place. A string whose text the lexer would refuse stays
// in the text, so the lexer refuses it as before; every other token is where it was, so the text
// is valid exactly when the original is.
struct LiftedStrings {
    QByteArray text;                    // the text with the lifted strings emptied; empty if none was
    std::vector<std::size_t> ordinals;  // which string tokens, counted from 0 in text order, keys too
    std::vector<std::string> values;    // and their values
};

// Shorter strings are left to the lexer: lifting them would not pay for the copy of the text.
constexpr std::ptrdiff_t kLiftedBytes = 256;

bool inRange(const unsigned char* p, const unsigned char* end, std::initializer_list<unsigned char> bounds) {
    for (auto bound = bounds.begin(); bound != bounds.end(); bound += 2, ++p)
        if (p == end || *p < bound[0] || *p > bound[1]) return false;
    return true;
}

// The length of the UTF-8 sequence at p, as the lexer accepts them (no overlong forms, no
// surrogates, nothing past U+10FFFF); 0 for one it refuses.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c >= 0xC2 && c <= 0xDF) return inRange(p, end, {0x80, 0xBF}) ? 2 : 0;
    if (c == 0xE0) return inRange(p, end, {0xA0, 0xBF, 0x80, 0xBF}) ? 3 : 0;
    if (c == 0xED) return inRange(p, end, {0x80, 0x9F, 0x80, 0xBF}) ? 3 : 0;
    if (c >= 0xE1 && c <= 0xEF) return inRange(p, end, {0x80, 0xBF, 0x80, 0xBF}) ? 3 : 0;
    if (c == 0xF0) return inRange(p, end, {0x90, 0xBF, 0x80, 0xBF, 0x80, 0xBF}) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return inRange(p, end, {0x80, 0xBF, 0x80, 0xBF, 0x80, 0xBF}) ? 4 : 0;
    if (c == 0xF4) return inRange(p, end, {0x80, 0x8F, 0x80, 0xBF, 0x80, 0xBF}) ? 4 : 0;
    return 0;
}

// The four hex digits at p (either case) as a number; -1 when they are not four hex digits.
int hex4(const unsigned char* p, const unsigned char* end) {
    if (end - p < 4) return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = p[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the escape at p (a backslash) onto out; where it ends, or nullptr when the lexer would
// refuse it: an unknown escape, a \u without four hex digits, a surrogate out of its pair.
const unsigned char* unescape(const unsigned char* p, const unsigned char* end, std::string& out) {
    if (end - p < 2) return nullptr;
    static constexpr char kFrom[] = "\"\\/bfnrt";
    static constexpr char kTo[] = "\"\\/\b\f\n\r\t";
    if (const char* at = p[1] ? std::strchr(kFrom, p[1]) : nullptr) {
        out += kTo[at - kFrom];
        return p + 2;
    }
    if (p[1] != 'u') return nullptr;
    const int first = hex4(p + 2, end);
    if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return nullptr;
    if (first < 0xD800 || first > 0xDBFF) {
        appendUtf8(out, std::uint32_t(first));
        return p + 6;
    }
    if (end - p < 8 || p[6] != '\\' || p[7] != 'u') return nullptr;
    const int second = hex4(p + 8, end);
    if (second < 0xDC00 || second > 0xDFFF) return nullptr;
    appendUtf8(out, 0x10000 + ((std::uint32_t(first) - 0xD800) << 10) + (std::uint32_t(second) - 0xDC00));
    return p + 12;
}

// Whether all eight bytes of the word are printable ASCII or DEL, none a backslash: bytes the
// lexer takes as they are. (A word holds a byte below n when (w - n per byte) & ~w & 0x80 per byte.)
bool plainWord(const unsigned char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const std::uint64_t unslashed = w ^ (kOnes * '\\');
    const std::uint64_t control = (w - kOnes * 0x20) & ~w;
    const std::uint64_t backslash = (unslashed - kOnes) & ~unslashed;
    return ((control | w | backslash) & kHighs) == 0;
}

// The value of the string whose text (between the quotes) is [begin, end), as the lexer makes it;
// false when the lexer would refuse the text.
bool decodeString(const char* begin, const char* end, std::string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* const last = reinterpret_cast<const unsigned char*>(end);
    out.reserve(std::size_t(last - p));
    while (p < last) {
        const unsigned char* run = p;
        while (last - p >= 8 && plainWord(p)) p += 8;
        while (p < last && *p >= 0x20 && *p < 0x80 && *p != '\\') ++p;  // no quote: `end` is the first
        out.append(reinterpret_cast<const char*>(run), std::size_t(p - run));
        if (p == last) break;
        if (*p == '\\') {
            p = unescape(p, last, out);
            if (!p) return false;
        } else if (const int length = *p < 0x80 ? 0 : utf8Length(p, last)) {
            out.append(reinterpret_cast<const char*>(p), std::size_t(length));
            p += length;
        } else {
            return false;  // a control character or a byte that is not UTF-8
        }
    }
    return true;
}

// The quote that ends the string whose text starts at `begin`; `end` when none does. A quote is
// escaped when an odd run of backslashes comes before it. Most strings are short: a plain loop
// finds their end before a call of memchr would pay for itself.
const char* closingQuote(const char* begin, const char* end) {
    const char* p = begin;
    for (const char* const stop = begin + std::min<std::ptrdiff_t>(end - begin, 32); p < stop;) {
        if (*p == '"') return p;
        p += *p == '\\' ? 2 : 1;  // the escaped byte cannot end the string
    }
    for (const char* q = p; q < end && (q = static_cast<const char*>(std::memchr(q, '"', std::size_t(end - q)))); ++q) {
        const char* run = q;
        while (run > begin && run[-1] == '\\') --run;
        if ((q - run) % 2 == 0) return q;
    }
    return end;
}

// A string's text, between its quotes, and which string of the text it is (counted from 0, keys
// too): the order nlohmann's parser hands the strings on in.
struct StringSpan {
    const char* begin;
    const char* end;
    std::size_t ordinal;
};

// Decodes the given strings (the long ones) and cuts out of the text those the lexer would take.
LiftedStrings liftStrings(QByteArrayView bytes, const std::vector<StringSpan>& spans) {
    LiftedStrings out;
    const char* copied = bytes.data();  // what comes before is in out.text
    for (const StringSpan& span : spans) {
        std::string value;
        if (!decodeString(span.begin, span.end, value)) continue;
        out.text.append(copied, span.begin - copied);
        copied = span.end;
        out.ordinals.push_back(span.ordinal);
        out.values.push_back(std::move(value));
    }
    if (!out.ordinals.empty()) out.text.append(copied, bytes.data() + bytes.size() - copied);
    return out;
}

Error tooLarge(const Limits& limits) {
    return makeError(QStringLiteral("The JSON text is larger than %1 bytes.").arg(limits.maxBytes), BEYOND_LIMITS);
}

// checkLimits; on the way, the strings of at least kLiftedBytes go to `longStrings` when given.
Status scanLimits(QByteArrayView bytes, const Limits& limits, std::vector<StringSpan>* longStrings) {
    if (bytes.size() > limits.maxBytes)
        return tooLarge(limits);
    std::vector<Frame> stack;
    stack.reserve(std::size_t(limits.maxDepth) + 1);
    std::size_t strings = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; p < end; ++p) {
        switch (*p) {
        case '"': {
            const char* close = closingQuote(p + 1, end);  // stepped over whole, escaped quotes too
            if (close == end) return {};
            if (longStrings && close - p - 1 >= kLiftedBytes) longStrings->push_back({p + 1, close, strings});
            ++strings;
            p = close;
            break;
        }
        case '{':
        case '[':
            if (int(stack.size()) >= limits.maxDepth)
                return makeError(QStringLiteral("The JSON text is nested deeper than %1 levels.").arg(limits.maxDepth), BEYOND_LIMITS);
            stack.push_back(Frame{*p == '{', 0});
            break;
        case '}':
        case ']':
            if (!stack.empty()) stack.pop_back();
            break;
        case ':':
            // Exactly one colon at an object's own level per member.
            if (!stack.empty() && stack.back().object && ++stack.back().members > limits.maxMembers)
                return makeError(QStringLiteral("A JSON object holds more than %1 members.").arg(limits.maxMembers), BEYOND_LIMITS);
            break;
        default: break;
        }
    }
    return {};
}

// Builds the value exactly as nlohmann's own parser does (a repeated key keeps its first place and
// takes the last value), in time linear in the text. nlohmann's ordered objects look each key up
// in turn, and as their members have a const key, an object growing in place copies every member
// and everything beneath it. Here each open object gathers its members in a vector of its own,
// with a KeyIndex, and they move into the ordered map in one piece when the object closes.
class TreeBuilder {
public:
    TreeBuilder(Json& root, LiftedStrings& lifted) : m_root(root), m_lifted(lifted) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(std::move(tokenText(value))); }
    bool binary(Json::binary_t& value) { return add(std::move(value)); }
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() {
        --m_depth;
        return true;
    }

    bool key(std::string& token) {
        Level& level = m_levels[m_depth - 1];
        std::string& name = tokenText(token);
        const std::size_t at = level.index.find(level.members, name);
        if (at == level.members.size()) level.members.emplace_back(std::move(name), nullptr);
        m_element = &level.members[at].second;
        return true;
    }

    bool end_object() {
        Level& level = m_levels[--m_depth];
        auto& map = static_cast<Json::object_t::Container&>(*level.value->get_ptr<Json::object_t*>());
        map.reserve(level.members.size());
        for (auto& [name, value] : level.members) map.emplace_back(std::move(name), std::move(value));
        level.members.clear();
        level.index.clear();
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // A string token's value (keys count too): the lexer's own, or the one lifted out of the text
    // in its place. The tokens come in the order of the text, the order they were lifted in.
    std::string& tokenText(std::string& token) {
        const std::size_t ordinal = m_strings++;
        if (m_nextLifted < m_lifted.ordinals.size() && m_lifted.ordinals[m_nextLifted] == ordinal)
            return m_lifted.values[m_nextLifted++];
        return token;
    }

    struct Level {
        Json* value = nullptr;
        Members members;  // an object's members until it closes
        KeyIndex index;
    };

    // Where the value goes: the root, the end of the open array, or the member whose key came last.
    template <class Value>
    Json* place(Value&& value) {
        if (m_depth == 0) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json* parent = m_levels[m_depth - 1].value;
        if (parent->is_array()) {
            auto& elements = *parent->get_ptr<Json::array_t*>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_element = Json(std::forward<Value>(value));
        return m_element;
    }

    template <class Value>
    bool add(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }

    bool open(Json::value_t type) {
        Json* value = place(type);
        if (m_depth == m_levels.size()) m_levels.emplace_back();
        m_levels[m_depth++].value = value;
        return true;
    }

    Json& m_root;
    LiftedStrings& m_lifted;
    std::size_t m_strings = 0;
    std::size_t m_nextLifted = 0;
    // The first m_depth levels are open; the others keep their buffers for the next object that deep.
    // Values point into their parent's buffers, which do not grow while a child is open.
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    Json* m_element = nullptr;
};

}  // namespace

Status checkLimits(QByteArrayView bytes, const Limits& limits) { return scanLimits(bytes, limits, nullptr); }

Result<Json> parseGuarded(QByteArrayView bytes, const Limits& limits) {
    std::vector<StringSpan> longStrings;
    if (Status within = scanLimits(bytes, limits, &longStrings); !within) return within.error();
    // nlohmann takes a NUL byte for the end of the text and would hand back what came before it.
    // JSON has no place for one outside a string, and inside a string it must be escaped.
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, std::size_t(bytes.size())))
        return makeError(QStringLiteral("The text is not valid JSON: it holds a NUL byte."));
    LiftedStrings lifted = liftStrings(bytes, longStrings);
    const QByteArrayView text = lifted.ordinals.empty() ? bytes : QByteArrayView(lifted.text);
    Json parsed;
    TreeBuilder builder(parsed, lifted);
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) return makeError(QStringLiteral("The text is not valid JSON."));
    return parsed;
}

Result<Json> readGuardedFile(const QString& path, const Limits& limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return makeError(file.errorString());
    if (file.size() > limits.maxBytes)
        return tooLarge(limits);
    // Read one byte past the limit: a file that grows (or a device that reports no size) is still caught.
    const QByteArray bytes = file.read(limits.maxBytes + 1);
    if (file.error() != QFileDevice::NoError) return makeError(file.errorString());
    return parseGuarded(bytes, limits);
}

QString compactText(const Json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace tess::json
