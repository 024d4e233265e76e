#include "mt/nmt.h"

#include "mainwindow/main_window.h"
#include "settings_page/settings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tess {

NMT::NMT(MainWindow* w, QWidget* parent) : QWidget(parent), window(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Machine Translation"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    layout->addStretch(1);
    settings = new Settings(w);
    settings->hide();
}

}  // namespace tess
