#include "importers/open_source_file.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

OpenSourceFile::OpenSourceFile(MainWindow* w) : window(w) {}

void OpenSourceFile::open_source_file() {
    prompts::info(window, QStringLiteral("Opening a source file is not available yet."));
}

}  // namespace tess
