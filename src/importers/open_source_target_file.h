#pragma once
// Stand-in for opening a bilingual file until document import is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class MainWindow;

class OpenSourceTargetFile {
public:
    explicit OpenSourceTargetFile(MainWindow* window);
    void open_source_target_file();

    MainWindow* window;
};

}  // namespace tess
