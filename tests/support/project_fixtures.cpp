/*
 * Makes projects on disk for page tests and reads back what a project database or the page's list
 * holds. Projects are made through createProject with fixed details, so only the name, the sources
 * and the store vary. A failure while making one ends the process, whereas an unreadable database
 * turns into an ordinary list entry that a comparison will show.
 */
#include "support/project_fixtures.h"

#include "platform/sqlite.h"
#include "projects/core/project_database.h"
#include "projects/core/project_store.h"
#include "projects/project_management.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>

namespace tess::test {

QString makeFilledProject(const QString& name, const QStringList& sources, const QString& store) {
    auto folder = projects::createProject(store.isEmpty() ? projects::storeFolder() : store,
                                          {name, QStringLiteral("Client"), QStringLiteral("2025-05-31"),
                                           QStringLiteral("2025-06-30"), QStringLiteral("en"), QStringLiteral("de")});
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    auto c = sql::Connection::open(projects::databasePathOf(*folder));
    // The source "a" is stored with the target "a t", so a test can work out each target from its
    // source.
    for (const QString& s : sources)
        if (!c->execute(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {s, s + QStringLiteral(" t")}))
            qFatal("insert");
    return *folder;
}

QStringList storedSources(const QString& folder) {
    auto rows = projects::readProjectRows(projects::databasePathOf(folder));
    if (!rows) return {QStringLiteral("error: ") + rows.errorMessage()};
    return rows->sources;
}

QStringList listedFolders(ProjectManagement& page) {
    QStringList out;
    const QDir store(projects::storeFolder());
    QGridLayout* grid = page.project_grid_layout;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // A grid layout can count rows that hold nothing, so rows without a widget in column 0 are
        // passed over.
        QLayoutItem* item = grid->itemAtPosition(r, 0);
        if (!item || !item->widget()) continue;
        // The folder is read from the label's tooltip and made relative, so the result does not
        // depend on where the store lies.
        const QString folder = store.relativeFilePath(static_cast<QLabel*>(item->widget())->toolTip());
        out << folder + (grid->itemAtPosition(r, 7) ? QString() : QStringLiteral(" (no buttons)"));
    }
    // Sorting keeps the order of rows on the page out of the comparison.
    out.sort();
    return out;
}

}  // namespace tess::test
