#include "viewers/pdf_reader.h"

#include "app/workspace.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tess {

PDFReader::PDFReader(Workspace& w, QWidget* parent) : QWidget(parent), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("PDF Reader"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    layout->addStretch(1);
}

}  // namespace tess
