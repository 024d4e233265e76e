#pragma once
// Stand-in for the translation-memory import until it is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class MainWindow;

class ImportTM {
public:
    explicit ImportTM(MainWindow* window);
    void import_translation_memory();

    MainWindow* window;
    QSet<int> processed_rows;
};

}  // namespace tess
