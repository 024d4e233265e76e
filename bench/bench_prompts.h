#pragma once
// The prompts of a benchmark that drives the real pages: the file dialog answers `path`, text and
// number questions and the save and folder dialogs go unanswered, dialogs run as they would, and a
// box takes its default button (Ok when it has none). A benchmark overrides what it answers
// otherwise.

#include "app/prompts.h"

#include <QDialog>

namespace tess::bench {

class BenchPrompts : public prompts::Prompts {
public:
    QString path;  // what the file dialog answers

    QMessageBox::StandardButton message(const prompts::Message& m) override {
        return m.defaultButton != QMessageBox::NoButton ? m.defaultButton : QMessageBox::Ok;
    }
    std::optional<QString> getText(const prompts::TextQuestion&) override { return std::nullopt; }
    std::optional<int> getInt(const prompts::IntQuestion&) override { return std::nullopt; }
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion&) override { return {path, {}}; }
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion&) override { return {}; }
    QString getExistingDirectory(const prompts::FileQuestion&) override { return {}; }
    int exec(QDialog& dialog) override { return dialog.exec(); }
    int execProgress(QDialog& dialog) override { return dialog.exec(); }
    void showProgress(QDialog& dialog) override { dialog.show(); }
    QAction* execMenu(QMenu&, const QPoint&) override { return nullptr; }
};

}  // namespace tess::bench
