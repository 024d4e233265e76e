#pragma once
// The similarity indicator of a grid row. Its value and colour are held on the row's column-2
// item and the column's delegate paints them as a progress bar, so a long document keeps no
// widget per row: a real widget in every row made the first paint quadratic in the row count.

#include <QColor>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemView;
class QTableWidget;

namespace tess {

// Item roles of the indicator (column 2): the value 0 to 100, and the bar's colour (none: the
// plain look of a fresh row).
inline constexpr int INDICATOR_VALUE_ROLE = Qt::UserRole + 101;
inline constexpr int INDICATOR_COLOR_ROLE = Qt::UserRole + 102;

// The indicator colours: an exact or machine translation, and a partial memory match.
inline const QColor INDICATOR_FULL_COLOR = QColor(0x00, 0x94, 0x7B);     // #00947B
inline const QColor INDICATOR_PARTIAL_COLOR = QColor(0xDE, 0x52, 0x46);  // #DE5246

struct SimilarityIndicator {
    int value = 0;
    QColor color;  // invalid: plain
};

// Shows `value` (0 to 100) in the indicator of `row`, its bar drawn in `color` with rounded
// corners; an invalid colour gives the plain look of a fresh row. The row's column-2 item is
// created when missing; like the rest of that column it cannot be edited.
void setSimilarityIndicator(QTableWidget* table, int row, int value, const QColor& color = QColor());
// What `row` shows; nullopt when it shows no indicator.
std::optional<SimilarityIndicator> similarityIndicator(const QTableWidget* table, int row);

// The bar the delegate paints with: a hidden widget inside the grid, so that the style sheets of
// the grid and the window reach it exactly as they reached the widgets the rows once held.
class SimilarityBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SimilarityBar(int value = 0, QWidget* parent = nullptr);
    using QProgressBar::initStyleOption;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Puts an indicator at 0 with the plain look into `row`.
    static void resetInRow(QTableWidget* table, int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QSize m_hint;
    mutable QSize m_minimum;
};

// The delegate of the similarity column: paints a row's indicator from its item. Its cells
// never decide a row's height, so it says so without asking the style each time.
class SimilarityDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SimilarityDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, 0); }

    // The painting bar for a colour (invalid: plain), created inside `view` on first use.
    static SimilarityBar* barFor(QAbstractItemView* view, const QColor& color);
};

}  // namespace tess
