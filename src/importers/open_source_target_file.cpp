#include "importers/open_source_target_file.h"

#include "app/prompts.h"
#include "mainwindow/main_window.h"

namespace tess {

OpenSourceTargetFile::OpenSourceTargetFile(MainWindow* w) : window(w) {}

void OpenSourceTargetFile::open_source_target_file() {
    prompts::info(window, QStringLiteral("Opening a source and target file is not available yet."));
}

}  // namespace tess
