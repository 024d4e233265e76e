#pragma once
// The search results dialog: steps through the grid cells that a search found, selecting the
// current one and scrolling to it, and clears the grid's selection whenever it closes.

#include <QDialog>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;

namespace tess {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    SearchDialog(const QList<QTableWidgetItem*>& matched_items, QTableWidget* table, QWidget* parent = nullptr,
                 Qt::WindowFlags flags = {});

    void highlight_search_term();
    void next_term();
    void prev_term();

    // The found cells, in the order found. They are followed by position, so a cell that
    // disappears from the grid is dropped instead of being reached through a stale pointer.
    QList<QTableWidgetItem*> matched_items() const;

    QPointer<QTableWidget> table;
    int current_search_index = 0;
    QVBoxLayout* layout_;
    QLabel* info_label;
    QPushButton* prev_button;
    QPushButton* next_button;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clearGridSelection();
    QList<QPersistentModelIndex> m_matches;
};

}  // namespace tess
