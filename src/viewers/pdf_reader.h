#pragma once
// The PDF reader page (page 9): shows a PDF with all its pages in one scrolling column, zooms by
// fixed steps within bounds, and exports the PDF's text, rebuilt into paragraphs, as TXT or DOCX.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QGridLayout;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPushButton;
class QScrollArea;

namespace tess {

class Workspace;

class PDFReader : public QWidget {
    Q_OBJECT
public:
    explicit PDFReader(Workspace& workspace, QWidget* parent = nullptr);
    ~PDFReader() override;

    void setupUI();
    void open_file_dialog();
    // Shows the file in the view and remembers it as the source of every export; a file the view
    // cannot show is reported in a box (the path is still remembered, so that an export says why
    // its text cannot be read either).
    void load_pdf(const QString& filename);
    void zoom_in();
    void zoom_out();
    void export_to_txt();
    void export_to_docx();
    void save_to_txt(const QString& output_path);
    void save_to_docx(const QString& output_path);
    // The text of the file at pdf_path as paragraphs with an empty entry after each; none after a
    // failure, which it has already reported.
    std::optional<QStringList> convert_pdf();

    Workspace& workspace;
    QString pdf_path;  // empty: no file chosen yet

    QGridLayout* pdf_reader_layout = nullptr;
    QLabel* pdf_reader_label = nullptr;
    QScrollArea* scroll_area = nullptr;
    QPdfView* pdfView = nullptr;
    QPdfDocument* pdfDocument = nullptr;
    QPushButton* load_button = nullptr;
    QPushButton* zoom_in_button = nullptr;
    QPushButton* zoom_out_button = nullptr;
    QPushButton* export_txt_button = nullptr;
    QPushButton* export_docx_button = nullptr;
    QLabel* status_label = nullptr;

private:
    void stepZoom(double delta);
    // The conversion result, or none after a failure or a PDF without text (both reported).
    std::optional<QStringList> textToExport();
};

}  // namespace tess
