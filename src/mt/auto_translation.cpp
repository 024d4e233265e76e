#include "mt/auto_translation.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

AutoTranslation::AutoTranslation(MainWindow* w) : window(w) {}

void AutoTranslation::auto_translate() {
    prompts::info(window, QStringLiteral("Machine pre-translation is not available yet."));
}

}  // namespace tess
