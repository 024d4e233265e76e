#pragma once
// Runs the machine-translation page's pop-up menus. Tests replace the runner to pick an action
// without a real pop-up.

#include <QPoint>
#include <functional>

class QAction;
class QMenu;

namespace tess::mt {

// Shows `menu` at `globalPos` and returns the chosen action (none when dismissed).
using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
void setMenuRunner(MenuRunner runner);  // an empty runner restores QMenu::exec
QAction* runMenu(QMenu& menu, const QPoint& globalPos);

}  // namespace tess::mt
