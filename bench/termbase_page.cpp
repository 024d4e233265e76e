// The termbase page with 100,000 terms: opening a TBX-Min file until the table is shown, sorting
// it, and saving it (file and termbase database). Each step is timed once per round; the best of
// three rounds is printed.
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_termbase_page

#include "app/prompts.h"
#include "app/workspace.h"
#include "termbase/core/termbase_file.h"
#include "termbase/termbase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tess;

namespace {

constexpr int kTerms = 100000;

// Answers every dialog at once: the prepared file for open and save, OK for boxes.
class Answers : public prompts::Prompts {
public:
    QString file;
    QMessageBox::StandardButton message(const prompts::Message&) override { return QMessageBox::Ok; }
    std::optional<QString> getText(const prompts::TextQuestion&) override { return std::nullopt; }
    std::optional<int> getInt(const prompts::IntQuestion&) override { return std::nullopt; }
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion&) override { return {file, {}}; }
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion&) override { return {file, {}}; }
    QString getExistingDirectory(const prompts::FileQuestion&) override { return {}; }
    int exec(QDialog&) override { return 0; }
    int execProgress(QDialog& dialog) override { return dialog.exec(); }
    void showProgress(QDialog& dialog) override { dialog.show(); }
    QAction* execMenu(QMenu&, const QPoint&) override { return nullptr; }
};

// Terms in no particular order, some long enough to wrap.
QByteArray termbaseFile() {
    QList<exporter::TbxEntry> entries;
    entries.reserve(kTerms);
    for (int i = 0; i < kTerms; ++i) {
        const int k = int((quint64(i) * 7919u) % kTerms);
        QString source = QStringLiteral("Term %1 Ärger").arg(k);
        if (i % 10 == 0) source += QStringLiteral(" with a longer description that needs more room in its cell");
        entries.append({i, source, QStringLiteral("Begriff %1").arg(k)});
    }
    return termbase::termbaseBytes(QStringLiteral("en"), QStringLiteral("de"), entries).value();
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("databases"));
    Answers answers;
    answers.file = dir.filePath(QStringLiteral("big.tbx"));
    prompts::install(&answers);
    {
        QFile f(answers.file);
        if (!f.open(QIODevice::WriteOnly) || f.write(termbaseFile()) < 0) return 1;
    }

    QWidget window;
    Workspace workspace(&window);
    Termbase page(workspace);
    page.resize(1200, 800);
    page.show();
    QCoreApplication::processEvents();

    double open = 1e12, sort = 1e12, save = 1e12;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        page.open_termbase();
        QCoreApplication::processEvents();  // the table painted
        open = std::min(open, msSince(t));

        t.restart();
        page.sort_alphabetically();
        QCoreApplication::processEvents();
        sort = std::min(sort, msSince(t));

        t.restart();
        page.save_termbase();
        save = std::min(save, msSince(t));
    }
    std::printf("termbase page, %d terms (best of 3)\n", kTerms);
    std::printf("  open and show : %8.1f ms (target < 3000)\n", open);
    std::printf("  sort          : %8.1f ms (target < 1000)\n", sort);
    std::printf("  save          : %8.1f ms (target < 2000)\n", save);
    prompts::install(nullptr);
    return 0;
}
