#pragma once
// Stand-in for machine pre-translation of the table until it is built.

#include <QSet>
#include <QString>

class QTableWidget;

namespace tess {

class Workspace;

class AutoTranslation {
public:
    explicit AutoTranslation(Workspace& workspace);
    void auto_translate();

    Workspace& workspace;
    QSet<int> processed_rows;
    QString source_lang;
    QString target_lang;
};

}  // namespace tess
