#pragma once
// The aligner page (page 6): pairs the segments of a source text with those of its translation in
// a two-column table, read from two monolingual files (DOCX, TXT) or one bilingual file (TMX,
// TBX), lets the translator link, unlink, add, remove and move rows, and saves the pairs as TMX,
// TBX or tab-delimited text. The table is the only store of the alignment; its two column headers
// are the only record of the language codes.

#include "aligner/core/aligner_readers.h"

#include <QItemSelection>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tess {

class AlignerTableView;
namespace aligner {
class AlignerModel;
}

class Aligner : public QWidget {
    Q_OBJECT
public:
    // `parent` is also the parent of the boxes that belong to the whole window.
    explicit Aligner(QWidget* parent = nullptr);

    void setupUI();

    // Loading.
    void load_source_target_files();
    void load_bilingual_files();
    Result<aligner::AlignerReadResult> read_bilingual_file(const QString& file_path);
    Result<QStringList> read_file(const QString& file_path);
    void populate_aligner_table(const aligner::AlignerReadResult& translations);

    // Cells and codes.
    void make_cells_non_editable();
    void update_aligner_table();
    void check_for_empty_rows();
    void edit_language_codes();

    // Editing the pairing.
    void select_segment(const QModelIndex& item);
    void clear_focus(const QItemSelection& selected, const QItemSelection& deselected);
    void link_segments();
    void unlink_segments();
    void add_row();
    void remove_row();
    void move_line_up();
    void move_line_down();

    // Saving.
    void save_tmx();
    void save_tbx();
    void save_txt();

    QWidget* window = nullptr;
    QGridLayout* aligner_layout = nullptr;
    QLabel* aligner_label = nullptr;
    AlignerTableView* aligner_table = nullptr;
    aligner::AlignerModel* aligner_model = nullptr;
    QWidget* aligner_bar_widget = nullptr;
    QHBoxLayout* aligner_bar_layout = nullptr;
    QToolButton* load_monolingual_button = nullptr;
    QToolButton* load_bilingual_button = nullptr;
    QToolButton* edit_language_codes_button = nullptr;
    QToolButton* link_button = nullptr;
    QToolButton* unlink_button = nullptr;
    QToolButton* add_row_button = nullptr;
    QToolButton* remove_row_button = nullptr;
    QToolButton* move_line_up_button = nullptr;
    QToolButton* move_line_down_button = nullptr;
    QToolButton* save_as_tmx_button = nullptr;
    QToolButton* save_as_tbx_button = nullptr;
    QToolButton* save_as_txt_button = nullptr;

    std::optional<int> selected_source_segment;
    std::optional<int> selected_target_segment;
    QString source_file;
    QString target_file;

private:
    struct SaveKind {
        QString caption;
        QString filter;
        QString suffix;  // added by the dialog to a name typed without one
        QWidget* boxParent;
        std::function<Result<QByteArray>()> bytes;
        // Run when the bytes cannot be built (for TBX: codes that are not language tags); false
        // when the user gave up.
        std::function<bool()> repair = nullptr;
    };

    QWidget* windowForBoxes() { return window ? window : this; }
    QToolButton* makeButton(const QString& image, const QString& tip, void (Aligner::*operation)());
    void forgetSelectedRows();
    int currentRow() const;
    void moveLine(int delta);
    void runSave(const SaveKind& kind);
    // Asks for both codes (prefilled), checked as the termbase page checks them; nullopt when
    // cancelled or refused (after a box).
    std::optional<std::pair<QString, QString>> askCodes(const QString& source, const QString& target);
    // Codes read from a file may not be language tags, which a TBX file needs: asks for them first.
    bool ensureTagCodes();
    bool fillFromFiles();
};

}  // namespace tess
