#include "platform/json_guard.h"

#include <QFile>
#include <QHashFunctions>

#include <cstring>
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

// Builds the value exactly as nlohmann's own parser does (a repeated key keeps its first place and
// takes the last value), in time linear in the text. nlohmann's ordered objects look each key up
// in turn, and as their members have a const key, an object growing in place copies every member
// and everything beneath it. Here each open object gathers its members in a vector of its own,
// with a KeyIndex, and they move into the ordered map in one piece when the object closes.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root) : m_root(root) {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(Json::number_integer_t value) { return add(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
    bool number_float(Json::number_float_t value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(value); }
    bool binary(Json::binary_t& value) { return add(std::move(value)); }
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_array() {
        --m_depth;
        return true;
    }

    bool key(std::string& name) {
        Level& level = m_levels[m_depth - 1];
        const std::size_t at = level.index.find(level.members, name);
        if (at == level.members.size()) level.members.emplace_back(name, nullptr);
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
    // The first m_depth levels are open; the others keep their buffers for the next object that deep.
    // Values point into their parent's buffers, which do not grow while a child is open.
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    Json* m_element = nullptr;
};

Error tooLarge(const Limits& limits) {
    return makeError(QStringLiteral("The JSON text is larger than %1 bytes.").arg(limits.maxBytes), BEYOND_LIMITS);
}

}  // namespace

Status checkLimits(QByteArrayView bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        return tooLarge(limits);
    std::vector<Frame> stack;
    stack.reserve(std::size_t(limits.maxDepth) + 1);
    bool inString = false;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') ++p;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[':
            if (int(stack.size()) >= limits.maxDepth)
                return makeError(QStringLiteral("The JSON text is nested deeper than %1 levels.").arg(limits.maxDepth), BEYOND_LIMITS);
            stack.push_back(Frame{c == '{', 0});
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

Result<Json> parseGuarded(QByteArrayView bytes, const Limits& limits) {
    if (Status within = checkLimits(bytes, limits); !within) return within.error();
    // nlohmann takes a NUL byte for the end of the text and would hand back what came before it.
    // JSON has no place for one outside a string, and inside a string it must be escaped.
    if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, std::size_t(bytes.size())))
        return makeError(QStringLiteral("The text is not valid JSON: it holds a NUL byte."));
    Json parsed;
    TreeBuilder builder(parsed);
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &builder)) return makeError(QStringLiteral("The text is not valid JSON."));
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
