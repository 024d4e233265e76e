#pragma once
// The termbase page (page 4): one termbase at a time in a two-column term table whose header
// labels are its language codes. It opens and creates TBX-Min files, saves the table back, clears
// it, and edits codes and rows; every open and save also rewrites the termbase database, which a
// running termbase import must not be writing at the same time (store::claimTermbaseWriter).

#include "termbase/core/termbase_file.h"
#include "termbase/term_table.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tess {

class Workspace;

class Termbase : public QWidget {
    Q_OBJECT
public:
    explicit Termbase(Workspace& workspace, QWidget* parent = nullptr);

    // Empties the table and appends one row per pair, in order.
    void load_terms(const QList<QPair<QString, QString>>& terms);
    // Fits row heights to their contents (for a very long table, the rows in view).
    void apply_table_sizes();
    void show_warning(const QString& message);
    // Rewrites the termbase database from the pairs, in one transaction.
    Status save_to_database(const termbase::TermRows& term_dict);

    void create_termbase();
    void open_termbase();
    void save_termbase();
    void clear_all_terms();
    void edit_language_codes();
    void add_row();
    void remove_row();
    void sort_alphabetically();

    Workspace& workspace;
    QWidget* window;  // parent of message boxes
    QString current_file;

    QGridLayout* termbase_layout = nullptr;
    QLabel* termbase_label = nullptr;
    TermBaseSingleClick* termbase_table = nullptr;
    QToolButton* create_termbase_button = nullptr;
    QToolButton* clear_all_terms_button = nullptr;
    QToolButton* open_termbase_button = nullptr;
    QToolButton* save_termbase_button = nullptr;
    QToolButton* edit_language_codes_button = nullptr;
    QToolButton* add_row_button = nullptr;
    QToolButton* remove_row_button = nullptr;
    QToolButton* sort_alphabetically_button = nullptr;
    QWidget* termbase_bar_widget = nullptr;
    QHBoxLayout* termbase_bar_layout = nullptr;
    QLabel* status_label = nullptr;

private:
    void setupUI();
    void setupTable();
    QToolButton* makeButton(const QString& image, const QString& tip, void (Termbase::*slot)());
    bool hasTextInTable() const;
    bool refuseWithoutText();
    // Claims the termbase database for the page; false (after telling the user) when an import has it.
    bool claimDatabase();
    void releaseDatabase();
    void setCodes(const QString& source, const QString& target);
    void fitVisibleRows();
    QString label(int column) const;
    // Asks for both codes (prefilled), checked as language tags that differ; nullopt when cancelled
    // or refused (after a box).
    std::optional<std::pair<QString, QString>> askCodes(const QString& source, const QString& target);
    // Codes taken from an opened file may not be language tags, which a TBX file needs: asks for
    // them first. False when the user gave none.
    bool ensureTagCodes();
    // The file to write: current_file, the save dialog's answer when there is none, or, for the
    // opened file that holds more than the table shows, what the user chose. Empty: cancelled.
    QString chooseSaveTarget();
    QString askSavePath();

    // The opened file whose content the table does not show in full, and what it leaves out.
    QString m_partlyShownFile;
    termbase::LeftOut m_leftOut;
};

}  // namespace tess
