#include "table/cell_delegate.h"

#include "app/core/guard.h"
#include "table/auto_completer.h"
#include "table/cell_text_layout.h"
#include "table/copy_source_to_target.h"
#include "table/core/cell_display.h"
#include "table/fuzzy_completer.h"
#include "app/workspace.h"
#include "table/highlighter.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <cmath>

namespace tess {

namespace {

constexpr int kMargin = 5;   // cell edge to the filled background
constexpr int kPadding = 2;  // filled background to the text document
constexpr int kMaxRemembered = 250000;

// The editor is the cell's rectangle; its margin, border and padding put its text exactly where
// the painted text stands, in the same font, so that nothing moves or re-wraps when editing starts.
QString editorSheet(const char* background, const char* text, const char* border) {
    constexpr int editorMargin = 2;
    constexpr int editorBorder = 1;
    const QFont font = CellDelegate::cellFont();
    return QStringLiteral(
               "QTextEdit {\n"
               "    background-color: %1;\n"
               "    color: %2;\n"
               "    font-size: %4pt;\n"
               "    font-family: \"%5\";\n"
               "    border-width: %6px;\n"
               "    border-style: solid;\n"
               "    border-color: %3;\n"
               "    margin: %7px;\n"
               "    padding: %8px;\n"
               "    selection-background-color: none;\n"
               "}")
        .arg(QLatin1String(background), QLatin1String(text), QLatin1String(border))
        .arg(font.pointSize())
        .arg(font.family())
        .arg(editorBorder)
        .arg(editorMargin)
        .arg(kMargin + kPadding - editorMargin - editorBorder);
}

QString tableSheet(const char* background, const char* text) {
    return QStringLiteral(
               "QTableWidget::item {\n"
               "    background-color: %1;\n"
               "    color: %2;\n"
               "    word-wrap: true;\n"
               "}")
        .arg(QLatin1String(background), QLatin1String(text));
}

}  // namespace

CellDelegate::CellDelegate(Workspace* parent, const lookup::TermPairs& terms_)
    : QStyledItemDelegate(parent),
      window(parent),
      terms(terms_),
      light_editor_stylesheet(editorSheet("#F5F5F5", "#202229", "#DE5246")),
      dark_editor_stylesheet(editorSheet("#202229", "#F5F5F5", "#8BE9FD")),
      light_table_stylesheet(tableSheet("#F5F5F5", "#202229")),
      dark_table_stylesheet(tableSheet("#202229", "#F5F5F5")) {}

bool CellDelegate::isLight() const { return theme() == u"light"; }

QString CellDelegate::theme() const { return window ? window->current_theme : QStringLiteral("dark"); }

void CellDelegate::followTheme(AutoCompleter* editor) const {
    const QString& sheet = isLight() ? light_editor_stylesheet : dark_editor_stylesheet;
    if (editor->styleSheet() != sheet) editor->setStyleSheet(sheet);
    if (auto* colours = editor->document()->findChild<Highlighter*>(QString(), Qt::FindDirectChildrenOnly)) colours->setTheme(theme());
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* editor = new AutoCompleter(parent);
    editor->setStyleSheet(isLight() ? light_editor_stylesheet : dark_editor_stylesheet);
    // The style sheet's font is taken now, while the editor is empty, rather than when it shows:
    // a long cell text is then laid out once less.
    editor->ensurePolished();
    // The completer and its popup belong to the editor and end with it.
    editor->setCompleter(new FuzzyCompleter(terms, editor));
    highlighter = new Highlighter(editor->document(), theme());
    return editor;
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* e = qobject_cast<AutoCompleter*>(editor)) e->setCellText(index.data(Qt::EditRole).toString());
    else QStyledItemDelegate::setEditorData(editor, index);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* e = qobject_cast<AutoCompleter*>(editor)) model->setData(index, e->cellText(), Qt::EditRole);
    else QStyledItemDelegate::setModelData(editor, model, index);
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

QFont CellDelegate::cellFont() { return QFont(QStringLiteral("Segoe UI"), 13); }

CellTextLayout* CellDelegate::prepareDocument(QTextDocument& doc, const QString& text, bool coloured) const {
    static const QFont font = cellFont();
    CellTextLayout* layout = CellTextLayout::install(&doc);
    doc.setPlainText(text);
    doc.setDefaultFont(font);
    if (coloured) {
        const bool light = isLight();
        QTextCharFormat format;
        format.setForeground(QColor(light ? QStringLiteral("#202229") : QStringLiteral("#F5F5F5")));
        format.setBackground(QColor(light ? QStringLiteral("#F5F5F5") : QStringLiteral("#202229")));
        QTextCursor cursor(&doc);
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(format);
    }
    QTextOption wrap;
    // A word without a break point wraps anywhere rather than running out of the cell (the
    // layout still keeps each formatting tag whole).
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(wrap);
    return layout;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool light = isLight();
    QColor fill;
    if (option.state & QStyle::State_Selected) fill = QColor(QStringLiteral("#3399FF"));
    else fill = QColor(light ? QStringLiteral("#F5F5F5") : QStringLiteral("#202229"));
    const QRect adjusted = option.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter->fillRect(adjusted, fill);

    QTextDocument doc;
    prepareDocument(doc, table::cellShownText(index.data(Qt::DisplayRole).toString()), true);
    doc.setTextWidth(adjusted.width() - 2 * kPadding);
    Highlighter colours(&doc, theme());
    colours.rehighlight();

    painter->save();
    painter->translate(adjusted.topLeft() + QPoint(kPadding, kPadding));
    painter->setClipRect(adjusted.translated(-adjusted.topLeft()).adjusted(kPadding, kPadding, -kPadding, -kPadding));
    doc.drawContents(painter);
    painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Measured as painted: a long text only up to its mark.
    const QString text = table::cellShownText(index.data(Qt::DisplayRole).toString());
    const int width = qMax(-1, option.rect.width() - 2 * kPadding - 2 * kMargin);  // -1: no wrapping
    if (m_sizes.size() > kMaxRemembered) m_sizes.clear();
    Layout& known = m_sizes[text];
    Measure& slot = width < 0 ? known.unwrapped : known.wrapped;
    QSizeF size;
    if (const Measure* m = slot.serves(width) ? &slot : known.unwrapped.serves(width) ? &known.unwrapped
                                                      : known.wrapped.serves(width) ? &known.wrapped : nullptr) {
        size = m->width == width ? m->size : QSizeF(width, m->size.height());
    } else {
        // Colours change no layout, so the measuring document goes without them.
        QTextDocument doc;
        const CellTextLayout* layout = prepareDocument(doc, text, false);
        doc.setTextWidth(width);
        slot.valid = true;
        slot.width = width;
        slot.size = size = layout->documentSize();
        slot.idealWidth = layout->idealWidth();
        slot.broke = false;
        for (QTextBlock b = doc.begin(); b.isValid() && !slot.broke; b = b.next())
            slot.broke = b.layout() && b.layout()->lineCount() > 1;
        ++m_layouts;
    }
    const int extra = 2 * kPadding + 2 * kMargin;
    return QSize(int(std::ceil(size.width())) + extra, int(std::ceil(size.height())) + extra);
}

void CellDelegate::clearSizeCache() const { m_sizes.clear(); }

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    // A theme switch restyles the window, and the style change reaches an open editor too: it
    // takes the new theme's colours instead of keeping those it was opened in.
    if (event->type() == QEvent::StyleChange) {
        if (auto* editor = qobject_cast<AutoCompleter*>(object)) runGuarded([&] { followTheme(editor); });
    }
    // While the term list is open its keys are its own: a key that reached the editor itself goes
    // to the list, as the window system sends it there, instead of committing the cell (Tab),
    // dropping the edit (Escape) or reaching the grid unused (Return).
    if (event->type() == QEvent::KeyPress) {
        auto* editor = qobject_cast<AutoCompleter*>(object);
        if (editor && editor->completionListOpen() && AutoCompleter::isCompletionKey(static_cast<QKeyEvent*>(event)->key())) {
            QCoreApplication::sendEvent(editor->completer()->popup(), event);
            event->accept();  // handled: not passed on to the grid
            return true;
        }
    }
    // The copy's shortcut, which the editor would take as Redo, is left unclaimed: the window's
    // shortcut then runs the copy, which commits and closes this editor before it reads the grid.
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<AutoCompleter*>(object)) {
        static const QKeySequence copyKey(QString::fromLatin1(COPY_SOURCE_TO_TARGET_KEY));
        if (QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) == copyKey) {
            event->ignore();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace tess
