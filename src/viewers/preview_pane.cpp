#include "viewers/preview_pane.h"

#include "app/workspace.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

namespace tess {

PreviewPane::PreviewPane(Workspace& w, QObject* parent) : QObject(parent), workspace(w) {
    preview_widget = new QWidget;
    auto* layout = new QGridLayout(preview_widget);
    auto* title = new QLabel(QStringLiteral("Preview"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title, 0, 0);
    preview_text = new QTextEdit;
    preview_text->setReadOnly(true);
    layout->addWidget(preview_text, 1, 0);
}

void PreviewPane::update_preview() {}

}  // namespace tess
