#pragma once
// Stand-in for opening a source document until document import is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class MainWindow;

class OpenSourceFile {
public:
    explicit OpenSourceFile(MainWindow* window);
    void open_source_file();

    MainWindow* window;
    QString source_lang = QStringLiteral("Source");
    QString target_lang = QStringLiteral("Target");
};

}  // namespace tess
