#include "platform/json_guard.h"

#include <QFile>
#include <vector>

namespace tess::json {

namespace {

struct Frame {
    bool object = false;
    qint64 members = 0;
};

}  // namespace

Status checkLimits(QByteArrayView bytes, const Limits& limits) {
    if (bytes.size() > limits.maxBytes)
        return makeError(QStringLiteral("The JSON text is larger than %1 bytes.").arg(limits.maxBytes));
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
                return makeError(QStringLiteral("The JSON text is nested deeper than %1 levels.").arg(limits.maxDepth));
            stack.push_back(Frame{c == '{', 0});
            break;
        case '}':
        case ']':
            if (!stack.empty()) stack.pop_back();
            break;
        case ':':
            // Exactly one colon at an object's own level per member.
            if (!stack.empty() && stack.back().object && ++stack.back().members > limits.maxMembers)
                return makeError(QStringLiteral("A JSON object holds more than %1 members.").arg(limits.maxMembers));
            break;
        default: break;
        }
    }
    return {};
}

Result<Json> parseGuarded(QByteArrayView bytes, const Limits& limits) {
    if (Status within = checkLimits(bytes, limits); !within) return within.error();
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded()) return makeError(QStringLiteral("The text is not valid JSON."));
    return parsed;
}

Result<Json> readGuardedFile(const QString& path, const Limits& limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return makeError(file.errorString());
    if (file.size() > limits.maxBytes)
        return makeError(QStringLiteral("The JSON text is larger than %1 bytes.").arg(limits.maxBytes));
    // Read one byte past the limit: a file that grows (or a device that reports no size) is still caught.
    const QByteArray bytes = file.read(limits.maxBytes + 1);
    if (file.error() != QFileDevice::NoError) return makeError(file.errorString());
    return parseGuarded(bytes, limits);
}

}  // namespace tess::json
