#pragma once
// Stand-in for the table export until the exporter is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class MainWindow;

class Export {
public:
    Export(MainWindow* window, QTableWidget* table);
    void save_as();

    MainWindow* window;
    QTableWidget* table;
    QString current_file;
    QString current_format;
};

}  // namespace tess
