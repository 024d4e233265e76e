/*
 * Shows a PDF and exports its text, along two separate paths that share only the file name.
 * load_pdf() stores the name in pdf_path and loads the file into pdfDocument, which pdfView draws;
 * an export ignores that document and has convert_pdf() extract the text from pdf_path anew. The
 * export buttons ask for a target first, then save_to_txt() or save_to_docx() fetches the
 * paragraphs through textToExport() and writes them. Failures are reported in a box where they
 * occur, so callers that receive an empty optional just stop.
 */
#include "viewers/pdf_reader.h"

#include "app/core/guard.h"
#include "app/prompts.h"
#include "app/workspace.h"
#include "viewers/core/pdf_conversion.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>

namespace tess {

namespace {

// Called for real failures only: load_pdf() filters out Error::None, which would otherwise get the
// text for a damaged file from the default branch.
QString loadErrorText(QPdfDocument::Error error) {
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("The file does not exist or cannot be read.");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("The file is not a PDF document or is damaged.");
    case QPdfDocument::Error::IncorrectPassword:
        return QStringLiteral("The document is protected by a password.");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("The document uses a security scheme that is not supported.");
    default:
        return QStringLiteral("The file is not a PDF document or is damaged.");
    }
}

}  // namespace

PDFReader::PDFReader(Workspace& w, QWidget* parent) : QWidget(parent), workspace(w) { setupUI(); }

// This body runs before the QWidget base deletes the child widgets, so the view and its renderer
// can still be reached here.
PDFReader::~PDFReader() {
    // Qt 6.4's view renders on a thread of its own that it stops but never deletes; switching
    // its renderer to single-threaded deletes that thread while the view still exists.
    if (auto* renderer = pdfView ? pdfView->findChild<QPdfPageRenderer*>() : nullptr)
        renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
}

void PDFReader::setupUI() {
    pdf_reader_layout = new QGridLayout(this);
    pdf_reader_layout->setSpacing(10);
    pdf_reader_layout->setContentsMargins(10, 10, 10, 0);

    pdf_reader_label = new QLabel(QStringLiteral("PDF Reader"), this);
    pdf_reader_label->setContentsMargins(0, 0, 0, 6);
    pdf_reader_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));

    scroll_area = new QScrollArea(this);
    // The view is stretched to fill the scroll area and scrolls through the pages with its own
    // scroll bars.
    scroll_area->setWidgetResizable(true);

    pdfView = new QPdfView;
    pdfView->setStyleSheet(QStringLiteral("background-color: #202229; border: none;"));
    QPalette palette = pdfView->palette();
    // QPdfView paints the space around the pages with the palette's Dark brush, so the background
    // colour is set here as well as in the style sheet.
    palette.setBrush(QPalette::Dark, QColor(QStringLiteral("#202229")));
    pdfView->setPalette(palette);

    scroll_area->setWidget(pdfView);  // the scroll area owns the view from here on
    scroll_area->setStyleSheet(
        QStringLiteral("border-width: 1px; border-style: solid; border-color: #454853; border-radius: 5px; padding: 5px;"));

    // The reader owns the document, and the view merely refers to it. load_pdf() reuses this one
    // object for each file, so the view is connected once and needs no new setDocument() call.
    pdfDocument = new QPdfDocument(this);
    pdfView->setDocument(pdfDocument);
    pdfView->setPageMode(QPdfView::PageMode::MultiPage);

    // Makes a button owned by the reader whose click runs the given member function through
    // guard(). The inner lambda takes no argument, which drops the checked flag that clicked()
    // carries.
    const auto button = [this](const QString& text, void (PDFReader::*slot)()) {
        auto* b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, guard([this, slot] { (this->*slot)(); }));
        return b;
    };
    load_button = button(QStringLiteral("Load PDF"), &PDFReader::open_file_dialog);
    zoom_in_button = button(QStringLiteral("Zoom In"), &PDFReader::zoom_in);
    zoom_out_button = button(QStringLiteral("Zoom Out"), &PDFReader::zoom_out);
    export_txt_button = button(QStringLiteral("Export to TXT"), &PDFReader::export_to_txt);
    export_docx_button = button(QStringLiteral("Export to DOCX"), &PDFReader::export_to_docx);

    status_label = new QLabel(QString(), this);

    // The grid has two columns: the title, the view, the load button and the status line span
    // both, while the zoom pair and the export pair take one column each.
    pdf_reader_layout->addWidget(pdf_reader_label, 0, 0, 1, 2);
    pdf_reader_layout->addWidget(scroll_area, 1, 0, 1, 2);
    pdf_reader_layout->addWidget(load_button, 2, 0, 1, 2);
    pdf_reader_layout->addWidget(zoom_in_button, 3, 0, 1, 1);
    pdf_reader_layout->addWidget(zoom_out_button, 3, 1, 1, 1);
    pdf_reader_layout->addWidget(export_txt_button, 4, 0, 1, 1);
    pdf_reader_layout->addWidget(export_docx_button, 4, 1, 1, 1);
    pdf_reader_layout->addWidget(status_label, 5, 0, 1, 2);
}

void PDFReader::open_file_dialog() {
    const prompts::FileAnswer answer = prompts::current().getOpenFileName(
        {this, QStringLiteral("Open File"), QString(), QStringLiteral("PDF Files (*.pdf)")});
    // An empty path means that no file was chosen, so the current document stays as it is.
    if (!answer.path.isEmpty()) load_pdf(answer.path);
}

void PDFReader::load_pdf(const QString& filename) {
    pdf_path = filename;
    // Qt Pdf reads a FIFO or a device until it ends, which may be never: only regular files (also
    // behind a link) are handed to it.
    QPdfDocument::Error error = QPdfDocument::Error::FileNotFound;
    if (QFileInfo(filename).isFile()) error = pdfDocument->load(filename);
    else pdfDocument->close();
    if (error != QPdfDocument::Error::None)
        prompts::critical(this, QStringLiteral("Failed to load PDF: ") + loadErrorText(error));
}

void PDFReader::zoom_in() { stepZoom(viewers::kZoomStep); }

void PDFReader::zoom_out() { stepZoom(-viewers::kZoomStep); }

// The current factor is read back from the view at each step, so no second copy of it can drift
// apart from what is shown.
void PDFReader::stepZoom(double delta) { pdfView->setZoomFactor(viewers::steppedZoom(pdfView->zoomFactor(), delta)); }

void PDFReader::export_to_txt() {
    // Before a file has been chosen the button does nothing, without even opening the save dialog.
    // After a failed load pdf_path is set, so the export goes ahead and reports its own error.
    if (pdf_path.isEmpty()) return;
    const prompts::FileAnswer answer = prompts::current().getSaveFileName(
        {this, QStringLiteral("Save as TXT"), QString(), QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt")});
    if (!answer.path.isEmpty()) save_to_txt(answer.path);
}

void PDFReader::export_to_docx() {
    if (pdf_path.isEmpty()) return;
    const prompts::FileAnswer answer = prompts::current().getSaveFileName(
        {this, QStringLiteral("Save as DOCX"), QString(), QStringLiteral("Microsoft Word documents (*.docx)"),
         QStringLiteral("docx")});
    if (!answer.path.isEmpty()) save_to_docx(answer.path);
}

void PDFReader::save_to_txt(const QString& output_path) {
    // The text is extracted before the target is touched, so a failed conversion or a PDF without
    // text leaves an existing file at output_path as it was.
    const auto entries = textToExport();
    if (!entries) return;
    const Status written = viewers::savePdfTextAsTxt(output_path, *entries);
    if (!written) {
        prompts::critical(workspace.window, QStringLiteral("Export failed: ") + written.errorMessage());
        return;
    }
    prompts::info(workspace.window, QStringLiteral("The PDF has been successfully exported to TXT."));
}

void PDFReader::save_to_docx(const QString& output_path) {
    // Same order as in save_to_txt(): extract first, write second, and announce success only after
    // the writer has returned without an error.
    const auto entries = textToExport();
    if (!entries) return;
    const Status written = viewers::savePdfTextAsDocx(output_path, *entries);
    if (!written) {
        prompts::critical(workspace.window, QStringLiteral("Export failed: ") + written.errorMessage());
        return;
    }
    prompts::info(workspace.window, QStringLiteral("The PDF has been successfully exported to DOCX."));
}

// Works from the path alone and keeps no result, so each export converts the file again, and it
// can be called whether or not the view managed to load it.
std::optional<QStringList> PDFReader::convert_pdf() {
    auto entries = viewers::convertPdfText(pdf_path);
    if (!entries) {
        prompts::critical(this, QStringLiteral("Conversion failed: ") + entries.errorMessage());
        return std::nullopt;
    }
    return std::move(entries).value();
}

// Separates two cases that both end the export: a failed conversion comes back as an empty
// optional and passes straight through, while a conversion that worked but found no entries gets
// its own warning here. A returned list therefore has at least one entry.
std::optional<QStringList> PDFReader::textToExport() {
    auto entries = convert_pdf();
    // An empty file announced as a success would hide that nothing was exported, and would have
    // replaced whatever file the user chose to overwrite.
    if (entries && entries->isEmpty()) {
        prompts::warning(workspace.window,
                         QStringLiteral("The PDF contains no extractable text (it may be scanned images). Nothing was exported."));
        return std::nullopt;
    }
    return entries;
}

}  // namespace tess
