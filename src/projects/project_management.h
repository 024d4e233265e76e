#pragma once
// Stand-in for the project management page (page 1).

#include <QWidget>

class QLabel;

namespace tess {

class MainWindow;

class ProjectManagement : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement(MainWindow* window);
    void retranslate_ui();

    MainWindow* window;
    QLabel* project_management_label;
};

}  // namespace tess
