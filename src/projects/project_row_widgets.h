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
// what it paints. Its tool tip is `detail`; while the text is cut, the text comes first, its first
// kToolTipChars characters followed by "…" when it is longer.
//
// A value from a project file may be a megabyte long. Qt measures and lays out a label's text
// whole, in time that grows faster than its length, at every paint, resize and size hint: a long
// text is measured here a piece at a time, only as far as the label is wide, and what was
// measured is kept until the text or the font changes.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr qsizetype kToolTipChars = 1000;

    ElidedLabel(const QString& text, const QString& detail, QWidget* parent = nullptr);

    // A long text asks for more room than any row has, as its whole width would.
    QSize sizeHint() const override;
    // A text no wider than a date is never cut; a longer one gives way down to the ellipsis.
    QSize minimumSizeHint() const override;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool isLong() const;
    // Whether the text is wider than `width`; measures on from where the last call stopped.
    bool widerThan(int width) const;
    // A head of the text (whole pieces) wider than `width`; the whole text when none is.
    QString headWiderThan(int width) const;
    void updateToolTip();

    QString m_detail;
    mutable QString m_measuredText;  // the text and font the figures below belong to (shared with text())
    mutable QFont m_measuredFont;
    mutable qsizetype m_measuredUnits = 0;  // how much of it was measured
    mutable int m_measuredWidth = 0;        // and how wide that is
    mutable int m_headHeight = -1;          // a long text: the height of its first piece's lines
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
