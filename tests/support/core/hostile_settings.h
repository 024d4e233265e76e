#pragma once
// Settings files that every reader of the record must refuse without crashing or stalling: nested
// deeper than a copy or dump can recurse, wider than an ordered object can look up quickly, and
// larger than any file the program writes. Each also holds a key, so a reader that took it would
// show it.

#include <QByteArray>

namespace tess::test {

// {"sapling_api_key": "HOSTILE-KEY", "<key>": [[[...]]]} with `depth` levels of arrays.
inline QByteArray deeplyNestedSettings(const QByteArray& key, int depth = 300000) {
    return "{\"sapling_api_key\": \"HOSTILE-KEY\", \"" + key + "\": " + QByteArray(depth, '[') + QByteArray(depth, ']') +
           "}";
}

// A record with `members` members beside its key.
inline QByteArray wideSettings(int members = 10001) {
    QByteArray out = "{\"sapling_api_key\": \"HOSTILE-KEY\"";
    for (int i = 0; i < members; ++i) out += ",\"k" + QByteArray::number(i) + "\":0";
    return out + "}";
}

// A valid record padded past one MiB.
inline QByteArray oversizedSettings() {
    return "{\"sapling_api_key\": \"HOSTILE-KEY\", \"pad\": \"" + QByteArray(1024 * 1024, 'x') + "\"}";
}

}  // namespace tess::test
