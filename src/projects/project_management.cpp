#include "projects/project_management.h"

#include "mainwindow/main_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tess {

ProjectManagement::ProjectManagement(MainWindow* w) : QWidget(w), window(w) {
    auto* layout = new QVBoxLayout(this);
    project_management_label = new QLabel(tr("Project Management"));
    project_management_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(project_management_label);
    layout->addStretch(1);
}

void ProjectManagement::retranslate_ui() { project_management_label->setText(tr("Project Management")); }

}  // namespace tess
