#pragma once
// The termbase page in a host window, with the helpers its tests share: the page's rows and
// codes, typing into a cell as the translator does, and what the termbase database holds.

#include "app/core/working_store.h"
#include "app/workspace.h"
#include "termbase/termbase.h"
#include "termbase/term_table.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace tess::test {

using Rows = QList<QPair<QString, QString>>;

// Two terms and nothing the page leaves out.
inline const QByteArray kTwoTerms =
    "<?xml version='1.0'?><tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text><body>"
    "<conceptEntry id=\"T001\"><langSec xml:lang=\"en\"><termSec><term>cat</term></termSec></langSec>"
    "<langSec xml:lang=\"de\"><termSec><term>Katze</term></termSec></langSec></conceptEntry>"
    "<conceptEntry id=\"T002\"><langSec xml:lang=\"en\"><termSec><term>dog</term></termSec></langSec>"
    "<langSec xml:lang=\"de\"><termSec><term>Hund</term></termSec></langSec></conceptEntry>"
    "</body></text></tbx>";

struct Page {
    QWidget window;
    Workspace workspace{&window};
    Termbase page{workspace};

    Rows rows() const {
        Rows out;
        for (int r = 0; r < page.termbase_table->rowCount(); ++r) {
            auto text = [&](int c) { return page.termbase_table->item(r, c) ? page.termbase_table->item(r, c)->text() : QStringLiteral("<none>"); };
            out.append({text(0), text(1)});
        }
        return out;
    }
    // Shows the page at a size where a few rows fit, for tests that click and type.
    bool shown() {
        page.resize(600, 400);
        page.show();
        return QTest::qWaitForWindowExposed(&page);
    }
    QStringList labels() const {
        return {page.termbase_table->horizontalHeaderItem(0)->text(), page.termbase_table->horizontalHeaderItem(1)->text()};
    }
};

inline QLineEdit* openEditor(QTableWidget* t) {
    for (QLineEdit* e : t->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

inline bool editorOpen(QTableWidget* t) { return openEditor(t) != nullptr; }

// Opens an editor in the cell as the translator does: a single click on a term; on a cell that
// holds none yet, a click makes it current and F2 opens its editor. Types over the text and leaves
// the editor open.
inline void typeIntoCell(QTableWidget* t, int row, int column, const QString& text) {
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, column)).center());
    if (!t->item(row, column)) QTest::keyClick(t, Qt::Key_F2);
    QLineEdit* editor = openEditor(t);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

inline Rows storedTerms() {
    const auto stored = store::readTermbase(TERMBASE_DB);
    return stored ? stored.value() : Rows{{"<error>", stored.errorMessage()}};
}

}  // namespace tess::test
