#pragma once
// Projects for page tests: made in the store the way creation makes them, filled with rows, and
// the project list as the page shows it.

#include <QList>
#include <QString>
#include <QStringList>

namespace tess {
class ProjectManagement;
}

namespace tess::test {

// A project created in `store` (the program's store unless told) holding one row per source text
// (target: the source followed by " t"). Returns its folder.
QString makeFilledProject(const QString& name, const QStringList& sources, const QString& store = {});

// The source texts a project folder's database holds, in id order; "error: ..." when unreadable.
QStringList storedSources(const QString& folder);

// The list's rows as their folders relative to the store, sorted, each followed by " (no
// buttons)" when the row shows no progress bar and buttons.
QStringList listedFolders(ProjectManagement& page);

}  // namespace tess::test
