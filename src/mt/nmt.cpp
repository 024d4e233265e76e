#include "mt/nmt.h"

#include "app/workspace.h"
#include "settings_page/settings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tess {

NMT::NMT(Workspace& w, QWidget* parent) : QWidget(parent), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Machine Translation"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    layout->addStretch(1);
    settings = new Settings(w);
    settings->hide();
}

}  // namespace tess
