#pragma once
// Stand-in for the PDF reader page (page 9).

#include <QWidget>

namespace tess {

class Workspace;

class PDFReader : public QWidget {
    Q_OBJECT
public:
    explicit PDFReader(Workspace& workspace, QWidget* parent = nullptr);
    Workspace& workspace;
    QString pdf_path;
};

}  // namespace tess
