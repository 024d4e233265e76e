#pragma once
// The one way the program reads JSON it did not just build itself: settings files, project details
// and service replies. nlohmann's parser recurses once per nesting level (300,000 levels overflow
// the stack when the value is later dumped or destroyed) and an unclosed run of "[" costs tens of
// bytes of memory per input byte. A linear scan checks size, depth and members per object before
// the parser sees a byte; every file the program writes itself is far inside these limits. Its
// ordered objects look members up in linear time, so even objects within the member limit would
// be quadratic: the value is built here with a hashed lookup instead, with the same result.

#include "platform/result.h"

#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

namespace tess::json {

using Json = nlohmann::ordered_json;

struct Limits {
    qint64 maxBytes = 1024 * 1024;
    int maxDepth = 64;           // nested objects and arrays, the outermost counting as 1
    qint64 maxMembers = 10000;   // members of any one object
};

// Error::code of a refusal for size, depth or members, against one for text that is not JSON.
inline constexpr int BEYOND_LIMITS = 1;

// An error naming the first limit the bytes exceed; ok when they stay within all three. Strings
// (escapes included) are stepped over, so brackets and colons inside them never count. The scan
// does not validate JSON: the parser does that afterwards.
Status checkLimits(QByteArrayView bytes, const Limits& limits = {});

// checkLimits, then nlohmann's parser; an error for text beyond the limits or not valid JSON,
// which includes any NUL byte (nlohmann would stop there and return what came before). A repeated
// key keeps its first place and takes the last value, as with nlohmann's own parse. Long strings
// (a megabyte-long value) are decoded by the lexer's rules outside it, which takes them a byte at
// a time: the value and the errors are nlohmann's.
Result<Json> parseGuarded(QByteArrayView bytes, const Limits& limits = {});

// Reads a file through parseGuarded. A file larger than the size limit is refused before it is
// read. The errors name the cause, never the content.
Result<Json> readGuardedFile(const QString& path, const Limits& limits = {});

// The value as compact JSON text, for log lines; bytes that are not UTF-8 become U+FFFD instead of
// throwing. Text from a service still goes through shortServiceText before it is shown.
QString compactText(const Json& value);

}  // namespace tess::json
