#pragma once
// The aligner page on screen inside a host window (the parent of its window-wide boxes), with
// scripted dialogs and a fresh working directory, and helpers that act as the user does.

#include "aligner/aligner.h"
#include "aligner/aligner_table_view.h"
#include "aligner/core/aligner_model.h"
#include "app/resources.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace tess::test {

struct AlignerFixture {
    TempWorkdir dir;
    FakePrompts prompts;
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    Aligner* page = nullptr;

    AlignerFixture() {
        registerResources();
        page = new Aligner(host.get());
        (new QVBoxLayout(host.get()))->addWidget(page);
        host->resize(900, 600);
        host->show();
        (void)QTest::qWaitForWindowExposed(host.get());
    }

    aligner::AlignerModel& model() const { return *page->aligner_model; }
    QStringList labels() const { return {model().labels().source, model().labels().target}; }

    // Each row as "source|target" ("~" where a cell holds no item).
    QStringList rows() const {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r) {
            auto cell = [&](int c) { return model().hasItem(r, c) ? model().text(r, c) : QStringLiteral("~"); };
            out.append(cell(0) + u'|' + cell(1));
        }
        return out;
    }

    void fill(const QList<std::pair<QString, QString>>& pairs) { model().fill(pairs); }

    void clickCell(int row, int column) {
        AlignerTableView* view = page->aligner_table;
        view->scrollTo(model().index(row, column));
        const QPoint at = view->visualRect(model().index(row, column)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    void setCurrentRow(int row) {
        page->aligner_table->setCurrentIndex(model().index(row, 0));
    }

    bool selected(int row, int column) const {
        return page->aligner_table->selectionModel()->isSelected(model().index(row, column));
    }

    static void press(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // (title, text) of every message box so far.
    QStringList boxes() const {
        QStringList out;
        for (const auto& c : prompts.messages()) out.append(c.title + QStringLiteral(": ") + c.text);
        return out;
    }
};

}  // namespace tess::test
