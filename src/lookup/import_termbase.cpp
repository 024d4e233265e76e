#include "lookup/import_termbase.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

ImportTermbase::ImportTermbase(MainWindow* w) : QObject(w), window(w) {}

void ImportTermbase::import_termbase() {
    prompts::info(window, QStringLiteral("Importing a termbase is not available yet."));
}

}  // namespace tess
