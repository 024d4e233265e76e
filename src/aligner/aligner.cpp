#include "aligner/aligner.h"

#include "app/workspace.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tess {

Aligner::Aligner(Workspace& w) : QWidget(nullptr), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Aligner"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    layout->addStretch(1);
}

}  // namespace tess
