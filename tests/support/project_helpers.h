#pragma once
// Helpers for tests of the project page: what a project's database holds and the buttons of the
// project list, found the way a user finds them (by the project's name).

#include "support/grid_helpers.h"

#include <QList>
#include <QString>

class QPushButton;

namespace tess {
class MainWindow;
class ProjectManagement;
}

namespace tess::test {

// The rows of a project folder's database in id order.
QList<TextRow> storedProjectRows(const QString& folder);

// The list row showing the project of that name; -1 when none does.
int rowOf(ProjectManagement* pm, const QString& name);

// A button ("Load", "Save", "Autosave", "Close", "Edit", "Delete") of a list row; null when the row
// has none.
QPushButton* rowButton(ProjectManagement* pm, int row, const QString& text);
QPushButton* rowButton(ProjectManagement* pm, const QString& name, const QString& text);

// Shows the window on the translation page and types `text` into the cell's editor, which stays
// open: nothing is committed, as when the translator has not pressed Enter. False when the window
// was not shown or no editor opened.
bool typeIntoOpenEditor(MainWindow& w, int row, int column, const QString& text);

}  // namespace tess::test
