#pragma once
// The pieces of a project row that give way in a narrow window: a label that elides what does
// not fit, and the strip of row buttons, which takes two lines when one would push the row past
// the list's width.

#include <QLabel>
#include <QList>

class QGridLayout;
class QPushButton;

namespace tess {

// Keeps its whole text as text() (archive export compares it with a project ID) and elides only
// what it paints. Its tool tip is `detail`; while the text is cut, the whole text comes first.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const QString& detail, QWidget* parent = nullptr);

    // A text no wider than a date is never cut; a longer one gives way down to the ellipsis.
    QSize minimumSizeHint() const override;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateToolTip();

    QString m_detail;
};

class RowButtons : public QWidget {
    Q_OBJECT
public:
    explicit RowButtons(QWidget* parent = nullptr);

    void addButton(QPushButton* button);
    // Three buttons a line instead of all on one; the reading order stays.
    void setTwoLines(bool twoLines);
    bool twoLines() const { return m_twoLines; }
    // The strip's natural width with every button on one line, whatever its arrangement now.
    int oneLineWidth() const;

private:
    void place();

    QGridLayout* m_layout = nullptr;
    QList<QPushButton*> m_buttons;
    bool m_twoLines = false;
};

}  // namespace tess
