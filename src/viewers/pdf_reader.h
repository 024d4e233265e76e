#pragma once
// Stand-in for the PDF reader page (page 9).

#include <QWidget>

namespace tess {

class MainWindow;

class PDFReader : public QWidget {
    Q_OBJECT
public:
    explicit PDFReader(MainWindow* window, QWidget* parent = nullptr);
    MainWindow* window;
    QString pdf_path;
};

}  // namespace tess
