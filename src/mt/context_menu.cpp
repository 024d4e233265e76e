/*
 * Shows pop-up menus through one shared, replaceable runner and falls back to the menu's own
 * exec() while that runner is empty.
 */
#include "mt/context_menu.h"

#include <QMenu>

namespace tess::mt {

namespace {
MenuRunner& runner() {
    static MenuRunner r;
    return r;
}
}  // namespace

void setMenuRunner(MenuRunner r) { runner() = std::move(r); }

QAction* runMenu(QMenu& menu, const QPoint& globalPos) {
    if (runner()) return runner()(menu, globalPos);
    return menu.exec(globalPos);
}

}  // namespace tess::mt
