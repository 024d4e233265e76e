#include "projects/project_management.h"

#include "app/workspace.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tess {

ProjectManagement::ProjectManagement(Workspace& w, QWidget* parent) : QWidget(parent), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    project_management_label = new QLabel(tr("Project Management"));
    project_management_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(project_management_label);
    layout->addStretch(1);
}

void ProjectManagement::retranslate_ui() { project_management_label->setText(tr("Project Management")); }

}  // namespace tess
