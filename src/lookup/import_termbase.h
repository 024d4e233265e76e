#pragma once
// Stand-in for the termbase importer: the main window and the grid's editors read its term list.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace tess {

class MainWindow;

class ImportTermbase : public QObject {
    Q_OBJECT
public:
    explicit ImportTermbase(MainWindow* window);
    void import_termbase();  // stand-in until the termbase import is built
    MainWindow* window;
    QList<QPair<QString, QString>> termlist;
};

}  // namespace tess
