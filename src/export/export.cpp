#include "export/export.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

Export::Export(MainWindow* w, QTableWidget* t) : window(w), table(t) {}

void Export::save_as() {
    prompts::info(window, QStringLiteral("Exporting the table is not available yet."));
}

}  // namespace tess
