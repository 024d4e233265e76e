#include "lookup/import_tm.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

ImportTM::ImportTM(MainWindow* w) : window(w) {}

void ImportTM::import_translation_memory() {
    prompts::info(window, QStringLiteral("Importing a translation memory is not available yet."));
}

}  // namespace tess
