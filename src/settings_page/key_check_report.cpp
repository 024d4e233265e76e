/*
 * Gives a finished key check its visible result: a valid key passes silently, any other is logged
 * first and then shown in a box.
 */
#include "settings_page/key_check_report.h"

#include "app/core/logger.h"
#include "app/prompts.h"

namespace tess {

bool reportKeyCheck(QWidget* parent, const KeyCheck& check) {
    if (check.valid()) return true;
    logger().error(check.logLine());
    const auto icon = check.severity() == KeyCheck::Severity::Warning ? QMessageBox::Warning : QMessageBox::Critical;
    prompts::show({parent, icon, check.boxTitle(), check.boxText(), QMessageBox::Ok, QMessageBox::NoButton});
    return false;
}

}  // namespace tess
