#pragma once
// Stand-in for the project management page (page 1).

#include <QWidget>

class QLabel;

namespace tess {

class Workspace;

class ProjectManagement : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement(Workspace& workspace, QWidget* parent = nullptr);
    void retranslate_ui();

    Workspace& workspace;
    QLabel* project_management_label;
};

}  // namespace tess
