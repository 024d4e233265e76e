#pragma once
// The cell editor: a multi-line text editor that completes the word before the cursor with target
// terms, wraps a term typed right after a formatting tag in tags, and has a small context menu.
// It hands back the cell's text exactly as it received it unless the translator changed it.

#include "table/fuzzy_completer.h"

#include <QPointer>
#include <QTextEdit>

class QMenu;

namespace tess {

class CellTextLayout;

class AutoCompleter : public QTextEdit {
    Q_OBJECT
public:
    explicit AutoCompleter(QWidget* parent = nullptr);

    // Binds a completer (nullptr: none). The completer belongs to whoever parented it; the cell
    // delegate parents it to this editor so that it and its popup end with the editor.
    void setCompleter(FuzzyCompleter* completer);
    FuzzyCompleter* completer() const { return m_completer; }
    bool completionListOpen() const;
    // The keys the open term list answers itself: Return, Enter and Tab accept the current
    // term, Escape and Backtab close the list.
    static bool isCompletionKey(int key);

    // The grid sizes a row after its cell's text: an open editor asks for no height of its own.
    QSize sizeHint() const override;

    void insertCompletion(const QString& completion);
    void showContextMenu(const QPoint& pos);
    QMenu* buildContextMenu();  // a new menu, child of the editor

    // Loads a cell's text; cellText() returns it unchanged until the text is edited. Edited text
    // keeps no-break spaces and line separators; paragraph breaks come back as line feeds.
    void setCellText(const QString& text);
    QString cellText() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString rawText() const;
    // Takes the ways of a long text or of an ordinary one as `characters` says, when it crosses
    // the line (`again`: also when it does not).
    void followLength(qsizetype characters, bool again = false);

    CellTextLayout* m_layout;
    bool m_long = false;
    bool m_loading = false;  // the length followed is that of the text being loaded

    QPointer<FuzzyCompleter> m_completer;
    QMetaObject::Connection m_activated;
    QString m_original;
    QString m_loaded;
};

}  // namespace tess
