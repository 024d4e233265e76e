#pragma once
// A grammar page inside a shown window, in a fresh working directory with scripted prompts that
// also record its context menus.

#include "grammar/grammar_checker.h"

#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace tess::test {

struct MenuEntry {
    QString text;  // "-" for a separator
    bool enabled = true;
    bool operator==(const MenuEntry&) const = default;
};

// Scripted prompts that also keep the last context menu whole: separators and disabled entries
// matter to the grammar page's menus.
class MenuRecordingPrompts : public FakePrompts {
public:
    QAction* execMenu(QMenu& menu, const QPoint& globalPos) override {
        ++menusOpened;
        lastMenu.clear();
        for (QAction* a : menu.actions())
            lastMenu.append({a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled()});
        answerMenu(pickEntry);
        return FakePrompts::execMenu(menu, globalPos);
    }

    int menusOpened = 0;
    QList<MenuEntry> lastMenu;
    QString pickEntry;  // the entry the menu triggers; empty: dismissed
};

class GrammarPageFixture {
public:
    explicit GrammarPageFixture(const QByteArray& settingsJson = QByteArray("{\"sapling_api_key\": \"test-key\"}")) {
        if (!settingsJson.isNull()) workdir.writeFile(QStringLiteral("settings/settings.json"), settingsJson);
        window = std::make_unique<QWidget>();
        page = new GrammarChecker(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(page->grammar_checker_widget);
        window->resize(700, 500);
        window->show();
    }

    QTextEdit* edit() const { return page->grammar_checker_text_edit; }

    // A right-click on the character at `position`, as the text box receives it.
    void rightClickAt(int position) {
        QTextCursor c(edit()->document());
        c.setPosition(position);
        const QPoint p = edit()->cursorRect(c).center() + QPoint(1, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, edit()->viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(edit()->viewport(), &event);
    }

    static QList<MenuEntry> editingEntries() {
        return {{QStringLiteral("Cut")}, {QStringLiteral("Copy")}, {QStringLiteral("Paste")}, {QStringLiteral("Delete")},
                {QStringLiteral("Select All")}};
    }

    TempWorkdir workdir;
    LogCapture log;
    MenuRecordingPrompts prompts;
    std::unique_ptr<QWidget> window;
    GrammarChecker* page = nullptr;
};

}  // namespace tess::test
