/*
 * Strips white space last, so blanks bared by removed markup go too.
 */
#include "table/core/clean_text.h"

#include "platform/pytext.h"
#include "table/core/table_text.h"

namespace tess {

QString clean_text(const QString& text) {
    return py::strip(table::unwrapTermMarks(table::removeFormattingTags(text)));
}

}  // namespace tess
