#include "aligner/aligner.h"

#include "mainwindow/main_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tess {

Aligner::Aligner(MainWindow* w) : QWidget(nullptr), window(w) {
    w->aligner_page_layout->addWidget(new QWidget);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Aligner"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    layout->addStretch(1);
}

}  // namespace tess
