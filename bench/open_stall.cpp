// How long the window stands still before the progress dialog of an import shows: the time from
// the file dialog's answer to the first progress dialog, for a 100,000-unit TMX and a 100,000-unit
// XLIFF file opened through the bilingual opener, and for a 100,000-paragraph TXT document opened
// through the document opener. Whatever runs in that span runs on the GUI thread with nothing on
// screen; the whole import's time is printed beside it.
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_open_stall

#include "app/prompts.h"
#include "app/resources.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "mainwindow/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace tess;

namespace {

constexpr int kUnits = 100000;

// Answers the file dialog with `path`, every box with Yes where it offers Yes (clearing the table),
// else its default (keeping the language codes), and notes when the first progress dialog comes.
class StallPrompts : public prompts::Prompts {
public:
    QString path;
    QElapsedTimer sinceFile;
    qint64 stallMs = -1;

    QMessageBox::StandardButton message(const prompts::Message& m) override {
        if (m.title != QStringLiteral("Question") && m.buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
        return m.defaultButton != QMessageBox::NoButton ? m.defaultButton : QMessageBox::Ok;
    }
    std::optional<QString> getText(const prompts::TextQuestion&) override { return std::nullopt; }
    std::optional<int> getInt(const prompts::IntQuestion&) override { return std::nullopt; }
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion&) override {
        sinceFile.start();
        return {path, {}};
    }
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion&) override { return {}; }
    QString getExistingDirectory(const prompts::FileQuestion&) override { return {}; }
    int exec(QDialog& dialog) override { return dialog.exec(); }
    int execProgress(QDialog& dialog) override {
        if (stallMs < 0) stallMs = sinceFile.elapsed();
        return dialog.exec();
    }
    void showProgress(QDialog& dialog) override { dialog.show(); }
    QAction* execMenu(QMenu&, const QPoint&) override { return nullptr; }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

// A file of kUnits units between a head and a tail; `unit` writes unit n.
QString makeFile(const QString& path, const QByteArray& head, QByteArray (*unit)(const QByteArray& n),
                 const QByteArray& tail) {
    QByteArray bytes = head;
    for (int i = 0; i < kUnits; ++i) bytes += unit(QByteArray::number(i));
    writeFile(path, bytes + tail);
    return path;
}

QString makeTmx(const QString& folder) {
    return makeFile(folder + QStringLiteral("/memory.tmx"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
                    "<header creationtool=\"bench\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" "
                    "adminlang=\"en\" srclang=\"en\" datatype=\"plaintext\"/>\n<body>\n",
                    [](const QByteArray& n) -> QByteArray {
                        return "<tu><tuv xml:lang=\"en\"><seg>Segment number " + n +
                               " with <bpt i=\"1\">&lt;b&gt;</bpt>bold<ept i=\"1\">&lt;/b&gt;</ept> text.</seg></tuv>"
                               "<tuv xml:lang=\"de\"><seg>Segment Nummer " + n + " mit fettem Text.</seg></tuv></tu>\n";
                    },
                    "</body>\n</tmx>\n");
}

QString makeXliff(const QString& folder) {
    return makeFile(folder + QStringLiteral("/project.xlf"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" "
                    "version=\"2.0\" srcLang=\"en\" trgLang=\"de\"><file id=\"f1\">\n",
                    [](const QByteArray& n) -> QByteArray {
                        return "<unit id=\"u" + n + "\"><segment><source>Segment number " + n +
                               " with bold text.</source><target>Segment Nummer " + n +
                               " mit fettem Text.</target></segment></unit>\n";
                    },
                    "</file></xliff>\n");
}

QString makeTxt(const QString& folder) {
    return makeFile(
        folder + QStringLiteral("/document.txt"), {},
        [](const QByteArray& n) -> QByteArray { return "Paragraph number " + n + " of a long document.\n"; }, {});
}

void prepareWorkdir(const QString& dir) {
    QDir::setCurrent(dir);
    for (const char* sub : {"settings", "databases", "docs/licenses"}) QDir().mkpath(QString::fromLatin1(sub));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"})
        writeFile(QString::fromLatin1(name), name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    prepareWorkdir(dir.path());
    const QString tmx = makeTmx(dir.path());
    const QString xliff = makeXliff(dir.path());
    const QString txt = makeTxt(dir.path());
    registerResources();
    StallPrompts answers;
    prompts::install(&answers);
    auto* window = new MainWindow(qApp, QStringLiteral("English"));
    window->show();

    struct Case {
        const char* name;
        QString path;
        bool bilingual;
    };
    for (int round = 0; round < 3; ++round)
        for (const Case& c : {Case{"TMX 100,000 units", tmx, true}, Case{"XLIFF 100,000 units", xliff, true},
                              Case{"TXT 100,000 paragraphs", txt, false}}) {
            answers.path = c.path;
            answers.stallMs = -1;
            QElapsedTimer whole;
            whole.start();
            if (c.bilingual) window->open_source_target_file->open_source_target_file();
            else window->open_source_file->open_source_file();
            std::printf("%-24s stall before the progress dialog: %5lld ms; whole import: %5lld ms; rows %d\n", c.name,
                        (long long)answers.stallMs, (long long)whole.elapsed(), window->table->rowCount());
        }
    delete window;
    prompts::install(nullptr);
    return 0;
}
