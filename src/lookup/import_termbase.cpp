#include "lookup/import_termbase.h"

#include "mainwindow/main_window.h"

namespace tess {

ImportTermbase::ImportTermbase(MainWindow* w) : QObject(w), window(w) {}

}  // namespace tess
