// Building the aligner page: title, tool strip and table, with their style sheets.

#include "aligner/aligner.h"

#include "aligner/aligner_table_view.h"
#include "aligner/core/aligner_model.h"
#include "app/core/guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

namespace tess {

namespace {

// In the header section rule the later padding-left, padding-top and padding-bottom override the
// 3px shorthand, so 3px remains on the right side only. The 10px above and below also count
// towards the section size hint from which the table view takes its default row height, so
// changing them changes the height of unmeasured rows.
const QString kTableStyle = QStringLiteral(
    "QTableWidget, QTableView { background-color: #202229; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\";"
    " border-width: none; border-style: none; border-color: none; gridline-color: #000000;"
    " selection-background-color: #A3AFB2; selection-color: #202229; }"
    "QTableView::item { border: none; outline: none; }"
    "QTableView::item:selected { border: none; outline: none; }"
    "QTableView::item:focus { border: none; outline: none; }"
    "QTableView::item:selected:focus { border: none; outline: none; }"
    "QTextEdit { selection-background-color: none; }"
    "QTextEdit:!focus { selection-background-color: none; }"
    "QHeaderView::section { background-color: #313440; color: #F5F5F5; font-size: 16px; font-family: \"Segoe UI\";"
    " border-width: 1px; border-style: solid; border-color: #202229; padding: 3px; padding-left: 10px;"
    " padding-top: 10px; padding-bottom: 10px; }"
    "QTableCornerButton::section { background-color: #202229; border: none; }"
    "QScrollBar:vertical { background: #202229; width: 15px; }"
    "QScrollBar::handle:vertical { background: #313440; min-height: 20px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { background: #202229; height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: #202229; }"
    "QAbstractItemView { background-color: #202229; }");

// The QWidget selector also matches the buttons inside the strip, so they take the background and
// the rounded corners from here, while their own sheets add the images.
const QString kStripStyle =
    QStringLiteral("QWidget { background-color: #202229; color: none; border-radius: 5px; }");

// One arg call fills both places: "link" gives link.png at rest and link_.png under the pointer,
// so each button needs a pair of images named this way.
QString buttonStyle(const QString& image) {
    return QStringLiteral(
               "QToolButton { border-image: url(:assets/images/%1.png); background-repeat: no-repeat; }"
               "QToolButton:hover { border-image: url(:assets/images/%1_.png); background-repeat: no-repeat; }")
        .arg(image);
}

}  // namespace

// Joins a button to a member function without parameters. The button has no parent yet; adding it
// to the strip's layout gives it one, and with it an owner. The table is looked up at the click,
// not when the button is made.
QToolButton* Aligner::makeButton(const QString& image, const QString& tip, void (Aligner::*operation)()) {
    auto* button = new QToolButton;
    connect(button, &QToolButton::clicked, this, guard([this, operation] {
                // The open cell editor is committed first, so that the operation works on the text
                // as typed and not on the model's older value.
                aligner_table->commitOpenEditor();
                (this->*operation)();
            }));
    button->setToolTip(tip);
    button->setStatusTip(tip);
    // A border image is stretched over the whole button, so this size is also the size at which
    // the icon is drawn.
    button->setFixedSize(32, 32);
    button->setStyleSheet(buttonStyle(image));
    return button;
}

// Builds the page once, in an order that matters: the model goes into the table before the header
// and selection calls that depend on it, and the buttons exist before the strip's layout takes
// them in.
void Aligner::setupUI() {
    aligner_layout = new QGridLayout;
    aligner_layout->setSpacing(10);
    aligner_layout->setContentsMargins(10, 10, 10, 0);

    aligner_label = new QLabel(QStringLiteral("Aligner"));
    aligner_label->setContentsMargins(0, 0, 0, 0);
    aligner_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));

    // The page owns the model through the parent argument; the table is made without a parent and
    // gets one when the layout is set on the page.
    aligner_model = new aligner::AlignerModel(this);
    aligner_table = new AlignerTableView;
    aligner_table->setModel(aligner_model);
    aligner_table->horizontalHeader()->setStretchLastSection(true);
    // Setting the mode of a single section requires that section to exist, so this has to follow
    // setModel, which brings the two columns. Stretching both shares the width equally between
    // source and target.
    aligner_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    aligner_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    aligner_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // In this mode a plain click toggles one cell and leaves the others selected, so a source cell
    // and a target cell from different rows can be selected together without a modifier key.
    aligner_table->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(aligner_table, &QTableView::clicked, this, guard([this](const QModelIndex& i) { select_segment(i); }));
    // With wrapping on, the height a row needs depends on the column width, which is why the view
    // also refits its rows when a header section is resized.
    aligner_table->setWordWrap(true);
    aligner_table->setStyleSheet(kTableStyle);
    // setModel installs a new selection model, so this connection is valid only for the model set
    // above; setting another model later would mean connecting again.
    connect(aligner_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            guard([this](const QItemSelection& s, const QItemSelection& d) { clear_focus(s, d); }));

    load_monolingual_button = makeButton(QStringLiteral("open_source_and_target_files"),
                                         QStringLiteral("Open two monolingual files"), &Aligner::load_source_target_files);
    load_bilingual_button = makeButton(QStringLiteral("open_source_target_files"), QStringLiteral("Open one bilingual file"),
                                       &Aligner::load_bilingual_files);
    edit_language_codes_button = makeButton(QStringLiteral("edit_language_codes"), QStringLiteral("Edit language codes"),
                                            &Aligner::edit_language_codes);
    link_button = makeButton(QStringLiteral("link"), QStringLiteral("Link segments"), &Aligner::link_segments);
    unlink_button = makeButton(QStringLiteral("unlink"), QStringLiteral("Unlink segments"), &Aligner::unlink_segments);
    add_row_button = makeButton(QStringLiteral("add_row"), QStringLiteral("Add row"), &Aligner::add_row);
    remove_row_button = makeButton(QStringLiteral("remove_row"), QStringLiteral("Remove row"), &Aligner::remove_row);
    move_line_up_button = makeButton(QStringLiteral("move_line_up"), QStringLiteral("Move line up"), &Aligner::move_line_up);
    move_line_down_button =
        makeButton(QStringLiteral("move_line_down"), QStringLiteral("Move line down"), &Aligner::move_line_down);
    save_as_tmx_button = makeButton(QStringLiteral("save_as_tmx"), QStringLiteral("Save as TMX"), &Aligner::save_tmx);
    save_as_tbx_button = makeButton(QStringLiteral("save_as_tbx"), QStringLiteral("Save as TBX"), &Aligner::save_tbx);
    save_as_txt_button =
        makeButton(QStringLiteral("save_as_txt"), QStringLiteral("Save as tab-delimited text"), &Aligner::save_txt);

    aligner_bar_widget = new QWidget;
    // The 32 pixel buttons leave 24 of the 56 pixels for the margins above and below them.
    aligner_bar_widget->setFixedHeight(56);
    aligner_bar_widget->setStyleSheet(kStripStyle);
    aligner_bar_layout = new QHBoxLayout(aligner_bar_widget);
    aligner_bar_layout->setAlignment(Qt::AlignLeft);
    aligner_bar_layout->setSpacing(10);
    // The order of this list is the order of the buttons from left to right. A new button has to
    // be added here as well, or it stays without a parent and outside the strip.
    for (QToolButton* b : {load_monolingual_button, load_bilingual_button, edit_language_codes_button, link_button,
                           unlink_button, add_row_button, remove_row_button, move_line_up_button,
                           move_line_down_button, save_as_tmx_button, save_as_tbx_button, save_as_txt_button})
        aligner_bar_layout->addWidget(b);
    // The stretch takes up the spare width, so the buttons stay packed at the left when the window
    // grows.
    aligner_bar_layout->addStretch();

    aligner_layout->addWidget(aligner_label, 0, 0);
    aligner_layout->addWidget(aligner_bar_widget, 1, 0);
    aligner_layout->addWidget(aligner_table, 2, 0, 1, 8);
    // Makes the page the parent of the label, the strip and the table, so they are destroyed with
    // it.
    setLayout(aligner_layout);
    make_cells_non_editable();
}

}  // namespace tess
