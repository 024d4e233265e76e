#pragma once
// Term marks worked out away from the grid (on a worker, from a copy of the source column) and
// written into the translation grid's source column on the GUI thread.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tess {
class Workspace;
}

namespace tess::table {

// Writes `marked`, worked out with `terms` from `column` (the column-0 texts as sourceColumn()
// read them), into the grid in one bulk edit. A cell whose text is no longer the one read is
// marked anew from what it holds now, so the outcome is that of marking the grid as it is.
Status applySourceMarks(Workspace& workspace, const QStringList& terms, const QList<std::optional<QString>>& column,
                        const QList<std::optional<QString>>& marked);

}  // namespace tess::table
