#pragma once
// The delegate of the grid's two text columns: it opens the cell editor (with term completion and
// tag and term colouring), writes the edited text back, paints each cell as a word-wrapped text
// document in the theme's colours and tells the grid how high each row must be. A long text is
// painted and measured up to a mark (table::cellShownText); the editor gets it whole.

#include "table/core/completion.h"
#include "table/similarity_bar.h"

#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

class QTextDocument;

namespace tess {

class AutoCompleter;
class CellTextLayout;
class Highlighter;
class Workspace;

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellDelegate(Workspace* parent = nullptr, const lookup::TermPairs& terms = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The font cells are painted, measured and edited in.
    static QFont cellFont();
    // The document a cell is painted and measured through: its text, font and wrapping, and with
    // `coloured` the theme's colours. The returned layout belongs to `doc`.
    CellTextLayout* prepareDocument(QTextDocument& doc, const QString& text, bool coloured) const;

    Workspace* window;  // the theme comes from here
    lookup::TermPairs terms;
    const QString light_editor_stylesheet;
    const QString dark_editor_stylesheet;
    const QString light_table_stylesheet;
    const QString dark_table_stylesheet;
    // The highlighter of the editor opened last; it belongs to that editor's document.
    mutable QPointer<Highlighter> highlighter;

    // Size hints come from laying the text out; rows ask for them on every layout, so layouts
    // are remembered per text and width. Tests and benchmarks look at the counts.
    int layoutsComputed() const { return m_layouts; }
    void clearSizeCache() const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool isLight() const;
    QString theme() const;
    void followTheme(AutoCompleter* editor) const;

    // What layouts of one text taught: its size at a width, its ideal width and whether any line
    // had to break. A text that broke no line is as high at every width from its ideal width up.
    // Layouts without a width to wrap at are kept apart from those at the cell's width.
    struct Measure {
        bool valid = false;
        int width = 0;
        QSizeF size;
        qreal idealWidth = 0;
        bool broke = true;
        bool serves(int w) const { return valid && (w == width || (w >= 0 && !broke && idealWidth <= w)); }
    };
    struct Layout {
        Measure wrapped;
        Measure unwrapped;
    };
    mutable QHash<QString, Layout> m_sizes;
    mutable int m_layouts = 0;
};

}  // namespace tess
