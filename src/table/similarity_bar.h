#pragma once
// The similarity indicator of a grid row: a progress bar (0 to 100) placed as the cell widget of
// column 2. The grid asks every row's indicator for its size hint on every layout of the row
// heights; this one works it out once per style and font instead of every time.

#include <QColor>
#include <QProgressBar>

class QTableWidget;

namespace tess {

class SimilarityBar : public QProgressBar {
    Q_OBJECT
public:
    explicit SimilarityBar(int value = 0, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Puts an indicator at 0 into column 2 of `row`. A row that already shows a plain indicator of
    // this kind keeps the widget at 0: replacing thousands of widgets piles them up for deletion.
    static void resetInRow(QTableWidget* table, int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QSize m_hint;
    mutable QSize m_minimum;
};

// The indicator colours: an exact or machine translation, and a partial memory match.
inline const QColor INDICATOR_FULL_COLOR = QColor(0x00, 0x94, 0x7B);     // #00947B
inline const QColor INDICATOR_PARTIAL_COLOR = QColor(0xDE, 0x52, 0x46);  // #DE5246

// Shows `value` (0 to 100) in the indicator of `row`, its bar drawn in `color` with rounded
// corners; an invalid colour gives the plain look of a fresh row.
void setSimilarityIndicator(QTableWidget* table, int row, int value, const QColor& color = QColor());

}  // namespace tess
