/*
 * Runs a table export from the request to the box that reports the outcome. save_as commits an
 * open cell edit, refuses a table without target text, runs ExportDialog, finds the chosen name in
 * formats(), asks for a file name and lets save_current_file call the writer that entry points to.
 * The writers take their rows from the grid or from the working database and pass them to the
 * exporter functions. current_file, current_format and outcome_note carry the state between these
 * steps. Failures travel back as Status values and save_as turns exceptions into the same form, so
 * one place chooses the message.
 */
#include "export/export.h"

#include "app/core/working_store.h"
#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "export/core/docx_writer.h"
#include "export/core/html_writer.h"
#include "export/core/pdf_writer.h"
#include "export/core/table_data_writers.h"
#include "export/core/tbx_writer.h"
#include "export/core/text_writers.h"
#include "export/core/tmx_writer.h"
#include "export/core/working_rows.h"
#include "export/core/xliff_writer.h"
#include "export/grid_rows.h"
#include "app/workspace.h"
#include "platform/pytext.h"
#include "table/grid_edit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <exception>

namespace tess {

namespace {

// The box's own text colour would otherwise reach its popup's items too, dark on the dark popup:
// the style draws them as menu entries of the box, so they take the box's `::item` rules, not the
// view's. A disabled box is dimmed so the unchosen group reads as unavailable.
const QString COMBO_STYLESHEET = QStringLiteral(
    "QComboBox {\n    background-color: #A3AFB2;\n    color: #202229;\n}\n"
    "QComboBox:hover {\n    background-color: #454853;\n    color: #F5F5F5;\n}\n"
    "QComboBox:disabled {\n    background-color: #2C2F38;\n    color: #6E7380;\n}\n"
    "QComboBox QAbstractItemView {\n    background-color: #202229;\n    color: #F5F5F5;\n"
    "    selection-background-color: #006394;\n    selection-color: #F5F5F5;\n}\n"
    "QComboBox::item {\n    color: #F5F5F5;\n}\n"
    "QComboBox::item:selected {\n    background-color: #006394;\n    color: #F5F5F5;\n}");

// The style's own circle is dark on the dialog's dark background: draw it light-rimmed.
const QString RADIO_STYLESHEET = QStringLiteral(
    "QRadioButton::indicator {\n    width: 12px;\n    height: 12px;\n    border-radius: 7px;\n"
    "    border: 1px solid #A3AFB2;\n    background-color: #202229;\n}\n"
    "QRadioButton::indicator:checked {\n    border: 1px solid #F5F5F5;\n    background-color: #006394;\n}");

// Shown when the format dialog is not accepted, when its answer matches no known format and when
// the save dialog returns no path.
const QString CANCELLED = QStringLiteral("File export was cancelled.");

// Reads the database afresh at each call and caches nothing; a failed read is left for the calling
// writer to return.
Result<QList<exporter::ExportRow>> storedRows() { return exporter::readWorkingRows(WORKING_DB); }

// Rethrows the captured exception to find out its type: a std::exception gives its what() text,
// decoded with the local 8-bit encoding, and anything else a fixed phrase. The pointer must not be
// null, because rethrowing a null exception_ptr is undefined.
QString exceptionText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export Table"));
    setMinimumSize(400, 150);
    setStyleSheet(RADIO_STYLESHEET);

    // Constructed with the dialog as parent, the layout is installed on it at once, so the label
    // and radio buttons created without a parent become children of the dialog when they are
    // added, and are deleted with it.
    main_layout = new QGridLayout(this);
    main_layout->setContentsMargins(10, 10, 10, 10);
    main_layout->setSpacing(10);

    title_label = new QLabel(QStringLiteral("Choose column(s) and file format:"));
    main_layout->addWidget(title_label, 0, 0, Qt::AlignTop);

    // Added without a position: the layout puts each spacer into its next free cell, (1, 0) and
    // (3, 0), where it holds the row at least 50 pixels high beside the widget placed there.
    first_spacer = new QSpacerItem(0, 50, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The one-argument addItem is protected in QGridLayout but public in QLayout, hence the cast;
    // the call is virtual and still ends in the grid's own placement. The cell depends on what has
    // been added so far, so this line has to stay between the title and the first radio button.
    static_cast<QLayout*>(main_layout)->addItem(first_spacer);

    target_radio = new QRadioButton(QStringLiteral("Only Target"));
    target_combo = new QComboBox(this);
    target_combo->setStyleSheet(COMBO_STYLESHEET);
    target_combo->addItems({QStringLiteral("DOCX"), QStringLiteral("HTML"), QStringLiteral("PDF"), QStringLiteral("TXT")});
    target_combo->setEnabled(false);
    main_layout->addWidget(target_radio, 1, 0);
    main_layout->addWidget(target_combo, 1, 1);

    source_target_radio = new QRadioButton(QStringLiteral("Source and Target"));
    source_target_combo = new QComboBox(this);
    source_target_combo->setStyleSheet(COMBO_STYLESHEET);
    source_target_combo->addItems({QStringLiteral("CSV"), QStringLiteral("JSON"), QStringLiteral("Tab-Delimited Text"),
                                   QStringLiteral("TMX"), QStringLiteral("TBX"), QStringLiteral("XLIFF"),
                                   QStringLiteral("XLSX")});
    source_target_combo->setEnabled(false);
    main_layout->addWidget(source_target_radio, 2, 0);
    main_layout->addWidget(source_target_combo, 2, 1);

    second_spacer = new QSpacerItem(0, 50, QSizePolicy::Minimum, QSizePolicy::Fixed);
    static_cast<QLayout*>(main_layout)->addItem(second_spacer);

    ok_button = new QPushButton(QStringLiteral("OK"), this);
    cancel_button = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    main_layout->addWidget(ok_button, 3, 0, Qt::AlignBottom);
    main_layout->addWidget(cancel_button, 3, 1, Qt::AlignBottom);

    // The group keeps the two radio buttons exclusive, so the handler and selected_format can test
    // them one after the other without meeting two checked buttons.
    button_group = new QButtonGroup(this);
    button_group->addButton(target_radio);
    button_group->addButton(source_target_radio);

    // A change of group toggles both buttons, so the handler runs twice; it reads the checked
    // state rather than the signal's value, and both runs agree.
    connect(target_radio, &QRadioButton::toggled, this, guard([this] { on_radio_button_toggled(); }));
    connect(source_target_radio, &QRadioButton::toggled, this, guard([this] { on_radio_button_toggled(); }));
    // Has to come last: both boxes were created disabled, and it is the toggle caused here that
    // runs the handler and enables the target box. Checked before the connections were made, the
    // dialog would open with both boxes disabled.
    target_radio->setChecked(true);
}

// Enables the box of the checked group and disables the other. The choice made in the disabled box
// is kept, so switching back brings it up again.
void ExportDialog::on_radio_button_toggled() {
    logger().info(QStringLiteral("Radio button toggled"));
    if (target_radio->isChecked()) {
        logger().info(QStringLiteral("Target radio selected"));
        target_combo->setEnabled(true);
        source_target_combo->setEnabled(false);
    } else if (source_target_radio->isChecked()) {
        logger().info(QStringLiteral("Source and Target radio selected"));
        target_combo->setEnabled(false);
        source_target_combo->setEnabled(true);
    }
}

// The returned text is the visible entry of a box, and save_as compares it with Format::name. The
// entries added in the constructor and the names in formats() therefore have to match to the
// letter.
QString ExportDialog::selected_format() const {
    if (target_radio->isChecked()) return target_combo->currentText();
    if (source_target_radio->isChecked()) return source_target_combo->currentText();
    return {};
}

// ---------------------------------------------------------------------------------------------
// The exporter

Export::Export(Workspace& w, QTableWidget* t) : workspace(w), table(t) {}

// The list is built at the first call and shared from then on, so pointers to its entries stay
// valid. A new format needs an entry here and the same name in one of the dialog's boxes. TXT and
// Tab-Delimited Text share the suffix txt, which is why a format is looked up by name and not by
// the ending of the file.
const QList<Export::Format>& Export::formats() {
    static const QList<Format> all{
        {QStringLiteral("DOCX"), QStringLiteral("Word Files (*.docx)"), QStringLiteral("docx"), &Export::_save_as_docx},
        {QStringLiteral("HTML"), QStringLiteral("HTML Files (*.html)"), QStringLiteral("html"), &Export::_save_as_html},
        {QStringLiteral("PDF"), QStringLiteral("PDF Files (*.pdf)"), QStringLiteral("pdf"), &Export::_save_as_pdf},
        {QStringLiteral("TXT"), QStringLiteral("Text Files (*.txt)"), QStringLiteral("txt"), &Export::_save_as_txt},
        {QStringLiteral("CSV"), QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"), &Export::_save_as_csv},
        {QStringLiteral("JSON"), QStringLiteral("JSON Files (*.json)"), QStringLiteral("json"), &Export::_save_as_json},
        {QStringLiteral("Tab-Delimited Text"), QStringLiteral("Tab-Delimited Text Files (*.txt)"), QStringLiteral("txt"),
         &Export::_save_as_tab_delimited},
        {QStringLiteral("TMX"), QStringLiteral("TMX Files (*.tmx)"), QStringLiteral("tmx"), &Export::_save_as_tmx},
        {QStringLiteral("TBX"), QStringLiteral("TBX Files (*.tbx)"), QStringLiteral("tbx"), &Export::_save_as_tbx},
        {QStringLiteral("XLIFF"), QStringLiteral("XLIFF Files (*.xlf)"), QStringLiteral("xlf"), &Export::_save_as_xliff},
        {QStringLiteral("XLSX"), QStringLiteral("Excel Files (*.xlsx)"), QStringLiteral("xlsx"), &Export::_save_as_xlsx},
    };
    return all;
}

// Stops at the first cell of column 1 with text other than white space; a null table or a missing
// item counts as no text. The source column is not looked at: a table whose only target stands
// beside an empty source passes here, yet leaves the XLIFF writer no row to write.
bool Export::tableHoldsTarget() const {
    if (!table) return false;
    for (int row = 0; row < table->rowCount(); ++row)
        if (const QTableWidgetItem* item = table->item(row, 1); item && !py::isBlank(item->text())) return true;
    return false;
}

// Every early return shows a warning first. The current_file and current_format members are set
// only after a path has been chosen, so a cancelled export leaves the values of the previous one
// in place.
void Export::save_as() {
    // A cell still being edited holds text the grid (and so the working database) has not seen.
    table::commitOpenEditor(table);
    // This also keeps a null table away from the writers, several of which dereference it without
    // a check of their own.
    if (!tableHoldsTarget()) {
        prompts::warning(workspace.window, QStringLiteral("No target text found."));
        return;
    }

    ExportDialog dialog(workspace.window);
    if (prompts::current().exec(dialog) != QDialog::Accepted) {
        prompts::warning(workspace.window, CANCELLED);
        return;
    }
    // The dialog is a local object and is still alive after exec returns, so its widgets can be
    // read here.
    const QString format = dialog.selected_format();
    // Stays null when the text matches no entry, which includes the empty text returned when
    // neither radio button is checked.
    const Format* chosen = nullptr;
    for (const Format& f : formats())
        if (f.name == format) chosen = &f;
    if (!chosen) {
        prompts::warning(workspace.window, CANCELLED);
        return;
    }

    // The dialog adds the suffix itself, so its replace question already covers the final name.
    const prompts::FileAnswer answer = prompts::current().getSaveFileName(
        {workspace.window, QStringLiteral("Save File"), QString(), chosen->filter, chosen->suffix});
    if (answer.path.isEmpty()) {
        prompts::warning(workspace.window, CANCELLED);
        return;
    }
    current_file = answer.path;
    current_format = format;

    Status outcome;
    // Only the PDF writer sets the note. Without this reset, the note of an earlier PDF export
    // would be added to the success message of a later CSV export.
    outcome_note.clear();
    try {
        outcome = save_current_file();
    } catch (...) {
        // From here on an exception is an ordinary failure and goes through the same branches as
        // an error returned by a writer.
        outcome = Error{exceptionText(std::current_exception())};
    }
    // Having nothing to export is a matter of the table's content, so it gets a warning with the
    // error's own text; other errors get the critical box and the failure prefix.
    if (outcome)
        prompts::info(workspace.window, QStringLiteral("File has been saved successfully: ") + current_file + outcome_note);
    else if (outcome.error().code == exporter::kNothingToExportCode) prompts::warning(workspace.window, outcome.errorMessage());
    else prompts::critical(workspace.window, QStringLiteral("Failed to save the file: ") + outcome.errorMessage());
}

// Finds the entry by name and calls its member pointer on this object. Before the first export
// current_format is empty and matches no entry, so the call returns the error below. Exceptions
// are not caught here; save_as does that.
Status Export::save_current_file() {
    for (const Format& f : formats())
        if (f.name == current_format) return (this->*f.writer)(current_file);
    return Error{QStringLiteral("Unknown export format: ") + current_format};
}

// ---------------------------------------------------------------------------------------------
// Writers over the working database

Status Export::_save_as_txt(const QString& fileName) {
    // An empty name returns success before any rows are read; the other writers open with the same
    // check.
    if (fileName.isEmpty()) return {};
    auto rows = storedRows();
    if (!rows) return rows.error();
    return exporter::saveTxt(fileName, *rows);
}

Status Export::_save_as_tab_delimited(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // The rows come from the database, but an ExportRow holds just two texts and no column names,
    // so the labels are read from the grid. This needs a table that is not null.
    const exporter::HeaderLabels labels = exporter::gridHeaderLabels(*table);
    auto rows = storedRows();
    if (!rows) return rows.error();
    return exporter::saveTabDelimited(fileName, labels, *rows);
}

Status Export::_save_as_xlsx(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    const exporter::HeaderLabels labels = exporter::gridHeaderLabels(*table);
    auto rows = storedRows();
    if (!rows) return rows.error();
    return exporter::saveXlsx(fileName, labels, *rows);
}

Status Export::_save_as_html(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    auto rows = storedRows();
    if (!rows) return rows.error();
    return exporter::saveHtml(fileName, *rows);
}

// The field name serves twice: "Title" gives the window title "Enter Title" and the label "Enter
// Title:". docxMetadataAnswer is told separately whether the prompt was answered, since value_or
// makes a cancelled prompt look like an empty answer.
QString Export::_get_metadata_input(const QString& field_name) {
    const QString prompt = QStringLiteral("Enter ") + field_name;
    const std::optional<QString> typed =
        prompts::current().getText({workspace.window, prompt, prompt + QStringLiteral(":"), QString(), QLineEdit::Normal});
    return exporter::docxMetadataAnswer(typed.has_value(), typed.value_or(QString()));
}

Status Export::save_styles_to_file(const QString& filepath, const exporter::StyleMap& styles) {
    return exporter::saveStylesToFile(filepath, styles);
}

Result<exporter::StyleMap> Export::load_styles_from_file(const QString& filepath) {
    return exporter::loadStylesFromFile(filepath);
}

Status Export::_save_as_docx(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    auto rows = storedRows();
    if (!rows) {
        logger().error(QStringLiteral("Error saving DOCX file: ") + rows.error().message);
        return rows.error();
    }

    // The hooks hold the steps that need the window or the workspace, so exportDocx gets by
    // without either. They capture this and must not outlive the Export object.
    exporter::DocxExportHooks hooks;
    hooks.askMetadata = [this]() -> std::optional<exporter::DocxMetadataAnswers> {
        // An empty optional says that metadata was declined as a whole, which differs from a set
        // of answers whose fields are all empty.
        if (!prompts::question(workspace.window, QStringLiteral("Would you like to add metadata?"))) return std::nullopt;
        exporter::DocxMetadataAnswers answers;
        // The loop below pairs these pointers with DOCX_METADATA_FIELDS by position, so both have
        // to keep the same order, and that list must not hold more than these five fields or the
        // index would run past the array.
        QString* const fields[] = {&answers.author, &answers.title, &answers.subject, &answers.keywords,
                                   &answers.comments};
        int i = 0;
        for (exporter::DocxMetadataField field : exporter::DOCX_METADATA_FIELDS)
            *fields[i++] = _get_metadata_input(exporter::docxMetadataFieldName(field));
        return answers;
    };
    // Writes the workspace's map as it stands when the hook is called, not the copy handed to
    // exportDocx.
    hooks.saveStyleMap = [this](const QString& path) { return save_styles_to_file(path, workspace.styles); };
    hooks.reloadStyleMap = [this](const QString& path) -> Status {
        auto loaded = load_styles_from_file(path);
        // The workspace's map is replaced only after a successful load; on failure it keeps its
        // content and the error goes back to the export.
        if (!loaded) return loaded.error();
        workspace.styles = std::move(loaded).value();
        return {};
    };
    // A copy: the read-back replaces the workspace's map while the export still runs.
    const exporter::StyleMap styles = workspace.styles;
    return exporter::exportDocx(fileName, *rows, styles, hooks);
}

Status Export::_save_as_pdf(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // The rows are read before the questions, so a database error ends the export without asking
    // for a title first.
    auto rows = storedRows();
    if (!rows) return rows.error();
    // Whether the prompt was answered is passed on beside the text. A dismissed prompt does not
    // end the export: the next question follows and the file is still written.
    const auto ask = [this](const QString& label) {
        const std::optional<QString> typed =
            prompts::current().getText({workspace.window, QStringLiteral("Input"), label, QString(), QLineEdit::Normal});
        return exporter::pdfPromptAnswer(typed.has_value(), typed.value_or(QString()));
    };
    exporter::PdfInfo info;
    info.title = ask(QStringLiteral("Enter Title:"));
    info.author = ask(QStringLiteral("Enter Author:"));
    info.subject = ask(QStringLiteral("Enter Subject:"));
    auto saved = exporter::savePdf(fileName, *rows, info);
    if (!saved) return saved.error();
    // Reached only after a successful save, so the note belongs to the file just written; save_as
    // adds it to the success line.
    outcome_note = exporter::unprintableNote(*saved);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writers over the grid

Status Export::_save_as_csv(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // Both helpers return plain values copied from the grid, so no database read is involved and
    // cells count as the grid shows them now.
    return exporter::saveCsv(fileName, exporter::gridHeaderLabels(*table), exporter::gridRows(*table));
}

Status Export::_save_as_json(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    return exporter::saveJson(fileName, exporter::gridRows(*table));
}

Status Export::_save_as_tmx(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    return exporter::saveTmx(fileName, exporter::gridHeaderLabels(*table), exporter::gridRows(*table));
}

Status Export::_save_as_tbx(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    return exporter::saveTbx(fileName, exporter::gridHeaderLabels(*table), exporter::gridRows(*table));
}

Status Export::_save_as_xliff(const QString& fileName) {
    if (fileName.isEmpty()) return {};
    // The file name is part of the content too: its last component becomes the "original"
    // attribute. The header labels become the language codes, so a target column headed "DE" is
    // written as trgLang "de".
    return exporter::saveXliff(fileName, exporter::gridHeaderLabels(*table), exporter::gridRows(*table));
}

}  // namespace tess
