#pragma once
// Stand-in for machine pre-translation of the table until it is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class MainWindow;

class AutoTranslation {
public:
    explicit AutoTranslation(MainWindow* window);
    void auto_translate();

    MainWindow* window;
    QSet<int> processed_rows;
    QString source_lang;
    QString target_lang;
};

}  // namespace tess
