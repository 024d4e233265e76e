#pragma once
// The language codes of the open table: the grid's first two column headers after a rebuild.

#include <QString>

namespace tess {

struct HeaderConfig {
    static QString source_lang;  // "Source" until a file, a created table or a project sets it
    static QString target_lang;  // "Target"
    static void reset();         // back to "Source" and "Target"
};

}  // namespace tess
