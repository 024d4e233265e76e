#pragma once
// Stand-in for the termbase editor page (page 4).

#include <QList>
#include <QPair>
#include <QWidget>

class QTableWidget;

namespace tess {

class Workspace;

class Termbase : public QWidget {
    Q_OBJECT
public:
    explicit Termbase(Workspace& workspace);
    void load_terms(const QList<QPair<QString, QString>>& terms);
    void apply_table_sizes();  // fits every row's height to its contents

    Workspace& workspace;
    QString current_file;
    QTableWidget* termbase_table;
};

}  // namespace tess
