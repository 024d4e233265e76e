#pragma once
// The table export: the check that the table holds a translation, the "Export Table" dialog in
// which the translator picks the columns and the format, the save-file dialog, one writer per
// format and the box that reports the outcome. The writers themselves are pure functions in
// export/core; this class feeds them the grid or the working database and asks the questions
// some of them need (all through the prompts layer).

#include "export/core/style_map_file.h"
#include "platform/result.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QTableWidget;

namespace tess {

class Workspace;

// The modal chooser built anew for every export: "Only Target" with the document formats or
// "Source and Target" with the bilingual ones. It always opens on "Only Target" and "DOCX".
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent);

    // The format of the checked group's box; empty when neither radio button is checked.
    QString selected_format() const;

    QGridLayout* main_layout = nullptr;
    QLabel* title_label = nullptr;
    QSpacerItem* first_spacer = nullptr;
    QSpacerItem* second_spacer = nullptr;
    QRadioButton* target_radio = nullptr;
    QComboBox* target_combo = nullptr;
    QRadioButton* source_target_radio = nullptr;
    QComboBox* source_target_combo = nullptr;
    QPushButton* ok_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QButtonGroup* button_group = nullptr;

private:
    void on_radio_button_toggled();
};

class Export {
public:
    Export(Workspace& workspace, QTableWidget* table);

    // The whole export with its outcome shown to the translator; nothing escapes to the caller.
    void save_as();

    // Runs the writer of `current_format` on `current_file`; its failure comes back as the value.
    Status save_current_file();

    // One writer per format. Each writes `fileName` whole or leaves it as it was; an empty name
    // writes nothing. The document writers and the tab-delimited and workbook writers read the
    // working database, the others the grid; the header labels always come from the grid.
    Status _save_as_docx(const QString& fileName);
    Status _save_as_html(const QString& fileName);
    Status _save_as_pdf(const QString& fileName);
    Status _save_as_txt(const QString& fileName);
    Status _save_as_csv(const QString& fileName);
    Status _save_as_json(const QString& fileName);
    Status _save_as_tab_delimited(const QString& fileName);
    Status _save_as_tmx(const QString& fileName);
    Status _save_as_tbx(const QString& fileName);
    Status _save_as_xliff(const QString& fileName);
    Status _save_as_xlsx(const QString& fileName);

    // One metadata prompt of the DOCX export: the text as typed, or empty when cancelled or blank.
    QString _get_metadata_input(const QString& field_name);

    // The style map file kept beside a styled DOCX export.
    Status save_styles_to_file(const QString& filepath, const exporter::StyleMap& styles);
    Result<exporter::StyleMap> load_styles_from_file(const QString& filepath);

    struct Format {
        QString name;    // as the dialog lists it
        QString filter;  // the only filter the save-file dialog offers
        QString suffix;  // the save-file dialog adds it to a name typed without one
        Status (Export::*writer)(const QString&);
    };
    // The eleven formats, the document group first, each group in the dialog's order.
    static const QList<Format>& formats();

    Workspace& workspace;
    QTableWidget* table;
    QString current_file;    // empty until an export reaches the writer
    QString current_format;  // likewise
    // Said after the success line of the last export: the PDF writer's characters that printed as
    // boxes; empty otherwise.
    QString outcome_note;

private:
    bool tableHoldsTarget() const;
};

}  // namespace tess
