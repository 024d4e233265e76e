#include "table/auto_completer.h"

#include "app/core/guard.h"
#include "app/prompts.h"
#include "table/cell_text_layout.h"
#include "table/highlighter.h"
#include "platform/pytext.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>

namespace tess {

namespace {

const QString kPopupSheet = QStringLiteral(
    "QAbstractItemView {\n"
    "    background-color: #202229;\n"
    "    color: #F5F5F5;\n"
    "    font-size: 16px;\n"
    "    font-family: \"Segoe UI\";\n"
    "    border-width: 1px;\n"
    "    border-style: solid;\n"
    "    border-color: #8BE9FD;\n"
    "    margin: 2px;\n"
    "}\n"
    "QAbstractItemView::item {\n"
    "    padding: 10px;\n"
    "    color: #FFFFFF;\n"
    "}");

const QString kMenuSheet = QStringLiteral(
    "QMenu {\n"
    "    background-color: #202229;\n"
    "    color: #F5F5F5;\n"
    "    font-size: 16px;\n"
    "    font-family: \"Segoe UI\";\n"
    "    border-width: 1px;\n"
    "    border-style: solid;\n"
    "    border-color: #8BE9FD;\n"
    "}\n"
    "QMenu::item {\n"
    "    background-color: transparent;\n"
    "    padding: 5px 10px;\n"
    "}\n"
    "QMenu::item:selected {\n"
    "    background-color: #8BE9FD;\n"
    "    color: #202229;\n"
    "}");

}  // namespace

AutoCompleter::AutoCompleter(QWidget* parent) : QTextEdit(parent), m_layout(CellTextLayout::install(document())) {
    // Wrapped as the painted cell is, formatting tags kept whole.
    m_layout->setShown(false);
    connect(document(), &QTextDocument::contentsChanged, this, guard([this] {
                if (!m_loading) followLength(document()->characterCount());
            }));
    // A word longer than the line breaks anywhere instead of running out of the cell.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Pasted text arrives as plain text: the cell stores characters, not formatting.
    setAcceptRichText(false);
    // Tab belongs to the grid: it commits the cell and moves on (with the term list open, the
    // completer takes it first). A tab character in a segment is pasted, not typed.
    setTabChangesFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, guard([this](const QPoint& pos) { showContextMenu(pos); }));
}

void AutoCompleter::setCompleter(FuzzyCompleter* completer) {
    if (m_completer) QObject::disconnect(m_activated);
    m_completer = completer;
    if (!completer) return;
    completer->setWidget(this);
    completer->popup()->setStyleSheet(kPopupSheet);
    m_activated = connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
                          guard([this](const QString& text) { insertCompletion(text); }));
}

bool AutoCompleter::completionListOpen() const { return m_completer && m_completer->popup()->isVisible(); }

bool AutoCompleter::isCompletionKey(int key) {
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

QSize AutoCompleter::sizeHint() const { return QSize(QTextEdit::sizeHint().width(), 0); }

bool AutoCompleter::event(QEvent* event) {
    // The open list hands its keys to the editor first. Tab and Backtab would move the focus on
    // (tabChangesFocus: the grid commits the cell and opens the next) before the key handling
    // could leave them to the list, so with the list open they skip straight to it.
    if (event->type() == QEvent::KeyPress && completionListOpen()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTextEdit::event(event);
}

void AutoCompleter::keyPressEvent(QKeyEvent* event) {
    QTextEdit::keyPressEvent(event);
    if (completionListOpen() && isCompletionKey(event->key())) {
        // Left to the completer: it closes the popup and, for the accepting keys, inserts.
        event->ignore();
        return;
    }
    if (!m_completer || event->text().isEmpty()) return;
    const QTextCursor cursor = textCursor();
    const QString prefix = lookup::typedWord(QStringView(toPlainText()).left(cursor.position()));
    if (py::strip(prefix).isEmpty()) {
        m_completer->popup()->hide();
        return;
    }
    if (lookup::offersCompletion(m_completer->source_words, prefix)) {
        m_completer->update_completions(prefix.toLower());
        if (m_completer->popup()->isHidden()) m_completer->complete();
    } else {
        m_completer->popup()->hide();
    }
}

void AutoCompleter::insertCompletion(const QString& completion) {
    QTextCursor cursor = textCursor();
    const lookup::Insertion ins = lookup::completionInsertion(toPlainText(), cursor.position(), completion);
    cursor.setPosition(int(ins.start));
    cursor.setPosition(int(ins.end), QTextCursor::KeepAnchor);
    cursor.insertText(ins.insert);
    setTextCursor(cursor);
}

QMenu* AutoCompleter::buildContextMenu() {
    auto* menu = new QMenu(this);
    menu->setStyleSheet(kMenuSheet);
    menu->addAction(QStringLiteral("Cut"), this, guard([this] { cut(); }));
    menu->addAction(QStringLiteral("Copy"), this, guard([this] { copy(); }));
    menu->addAction(QStringLiteral("Paste"), this, guard([this] { paste(); }));
    menu->addAction(QStringLiteral("Delete"), this, guard([this] {
        QTextCursor c = textCursor();
        c.removeSelectedText();
        setTextCursor(c);
    }));
    menu->addAction(QStringLiteral("Select All"), this, guard([this] { selectAll(); }));
    return menu;
}

void AutoCompleter::showContextMenu(const QPoint& pos) {
    QMenu* menu = buildContextMenu();
    prompts::current().execMenu(*menu, mapToGlobal(pos));
    menu->deleteLater();
}

void AutoCompleter::showEvent(QShowEvent* event) {
    // Shown, the editor has its width: a long text is laid out now, at that width only.
    m_layout->setShown(true);
    QTextEdit::showEvent(event);
}

void AutoCompleter::hideEvent(QHideEvent* event) {
    QTextEdit::hideEvent(event);
    m_layout->setShown(false);
}

void AutoCompleter::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // The editor hands its font to the document anew; a long text keeps its way of laying out.
    if (event->type() == QEvent::FontChange) followLength(document()->characterCount(), true);
}

// A long text is laid out whole on every change; two things keep that to one layout in time:
// its scroll bar is always there (appearing after the first layout, it would narrow the text and
// lay it out again), and its glyphs are placed without text shaping, which takes more than half
// of the layout of a megabyte. Scripts that need shaping are shaped still; Latin text loses only
// cosmetic features (ligatures, kerning), in a text far too long for the grid to show whole.
void AutoCompleter::followLength(qsizetype characters, bool again) {
    const bool isLong = characters > CellTextLayout::kLongDocument;
    if (isLong == m_long && !again) return;
    m_long = isLong;
    setVerticalScrollBarPolicy(isLong ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    QFont font = document()->defaultFont();
    const int others = font.styleStrategy() & ~QFont::PreferNoShaping;
    font.setStyleStrategy(QFont::StyleStrategy(isLong ? others | QFont::PreferNoShaping : others));
    document()->setDefaultFont(font);
    if (auto* colours = document()->findChild<Highlighter*>(QString(), Qt::FindDirectChildrenOnly))
        colours->colourDirectly(isLong);
}

QString AutoCompleter::rawText() const { return document()->toRawText(); }

void AutoCompleter::setCellText(const QString& text) {
    m_original = text;
    {
        const QScopedValueRollback loading(m_loading, true);
        followLength(text.size() + 1);  // before the text arrives, so that it is laid out once
        setPlainText(text);
    }
    m_loaded = rawText();
}

QString AutoCompleter::cellText() const {
    const QString now = rawText();
    if (now == m_loaded) return m_original;
    // The raw text keeps what toPlainText() would flatten (no-break spaces, line separators);
    // only the document's own paragraph breaks need turning back into line feeds.
    QString out = now;
    out.replace(QChar::ParagraphSeparator, u'\n');
    out.remove(QChar(0xFDD0));  // frame markers, absent from a plain document
    out.remove(QChar(0xFDD1));
    return out;
}

}  // namespace tess
