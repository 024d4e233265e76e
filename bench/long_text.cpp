// Long texts without a break opportunity where the translator meets them, each timed as the user
// feels it: the longest stretch the GUI thread spends without returning to the event loop (on the
// clock and in processor time of the GUI thread), from the start of the step until the window
// has settled. Target: no stretch over 200 ms. One case per process, so that each starts cold:
//
//   build/bench/bench_long_text document [MiB]   a TXT whose one line is MiB (8) of "x", opened
//   build/bench/bench_long_text translation      a 1,000,000-character reply of "x" on the
//                                                machine-translation page (loopback fake service)
//   build/bench/bench_long_text pretranslation   the same reply landing in the grid through a
//                                                pre-translation of one row
//   build/bench/bench_long_text editor           the cell editor opened on a 1 MiB cell of "x",
//                                                then one character typed
//   build/bench/bench_long_text boxes            Qt's own text boxes (QTextEdit, QPlainTextEdit) given
//                                                a text of "x" alone, wrapping at word boundaries and
//                                                anywhere: which of them stays fast
//   /usr/bin/time -v build/bench/bench_long_text words [MiB]
//                                                a TXT whose one line is MiB (32) of words, opened:
//                                                read "Maximum resident set size" (target: 600 MiB)

#include "app/core/database_manager.h"
#include "app/prompts.h"
#include "app/resources.h"
#include "bench_prompts.h"
#include "grid_segments.h"
#include "loop_watch.h"
#include "importers/open_source_file.h"
#include "mainwindow/main_window.h"
#include "mt/auto_translation.h"
#include "mt/nmt.h"
#include "mt/whole_text_box.h"
#include "platform/net_settings.h"
#include "support/core/fake_http_server.h"
#include "table/auto_completer.h"
#include "table/cell_delegate.h"
#include "table/cell_text_layout.h"
#include "table/row_header.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tess;

namespace {

using ::tess::bench::LoopWatch;

// Prints the longest stretch `watch` saw during `step`.
void printStretch(const char* step, const LoopWatch& watch) {
    std::printf("%-48s longest GUI stretch %8.1f ms (%8.1f ms of processor time), %8.0f ms in all\n", step,
                watch.longestMs(), watch.longestCpuMs(), watch.elapsedMs());
    std::fflush(stdout);
}

// A question offering Yes is answered Yes (clear the table), text questions with nothing (the
// codes stay), the closing summary as read and closed.
class LongTextPrompts : public ::tess::bench::BenchPrompts {
public:
    QMessageBox::StandardButton message(const prompts::Message& m) override {
        if (m.title != QStringLiteral("Question") && m.buttons.testFlag(QMessageBox::Yes)) return QMessageBox::Yes;
        return BenchPrompts::message(m);
    }
    int exec(QDialog&) override { return QDialog::Accepted; }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

QByteArray lineOfWords(qsizetype bytes) {
    static const QByteArray words[] = {"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs ",
                                       "and ", "then ", "runs ", "into ", "forest ", "where ", "nobody ", "follows "};
    QByteArray out;
    out.reserve(bytes + 16);
    for (int i = 0; out.size() < bytes; i = (i * 7 + 3) % 16) out += words[i];
    out.truncate(bytes);
    return out;
}

QByteArray translated(qsizetype characters) {
    return "{\"data\":{\"translations\":[{\"translatedText\":\"" + QByteArray(characters, 'x') + "\"}]}}";
}

const QByteArray kLanguages =
    "{\"data\":{\"languages\":[{\"language\":\"en\",\"name\":\"English\"},{\"language\":\"de\",\"name\":\"German\"}]}}";

struct Bench {
    QTemporaryDir dir;
    LongTextPrompts answers;
    test::FakeHttpServer service;
    test::FakeHttpServer probe;
    MainWindow* window = nullptr;
    LoopWatch watch;

    Bench() {
        QDir::setCurrent(dir.path());
        bench::prepareWindowFiles();
        NetSettings& n = netSettings();
        n.probeHost = QStringLiteral("127.0.0.1");
        n.probePort = 9;
        n.translationBaseUrl = service.url(QString()).toString();
        n.reachabilityUrl = probe.url(QStringLiteral("/")).toString();
        n.machineTranslationPauseMs = 1;
        probe.setDefaultReply({200, {}, "ok"});
        registerResources();
        prompts::install(&answers);
        window = new MainWindow(qApp, QStringLiteral("English"));
        window->resize(1280, 800);
        window->show();
        window->show_translation_page();
        (void)QTest::qWaitForWindowExposed(window);
    }

    void openDocument(const QByteArray& line, const char* step) {
        answers.path = dir.filePath(QStringLiteral("document.txt"));
        writeFile(answers.path, line + "\n");
        watch.start();
        window->open_source_file->open_source_file();
        watch.settle(3000);
        printStretch(step, watch);
        std::printf("rows %d, first cell %lld characters\n", window->table->rowCount(),
                    window->table->item(0, 0) ? (long long)window->table->item(0, 0)->text().size() : -1LL);
    }

    void seed(const QString& source, const QString& target) {
        auto db = DatabaseManager::open(WORKING_DB);
        (void)db->execute(QStringLiteral("DELETE FROM data"));
        (void)db->executemany(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), {{source, target}});
        db->close();
        window->workspace->load_table();
        watch.start();
        watch.settle(2000);
    }

    void translationPage() {
        NMT* page = window->nmt_pane;
        window->nmt_page_action->trigger();
        page->google_api_key = QStringLiteral("bench-key");
        page->src_language_selector->addItems({QStringLiteral("English (en)"), QStringLiteral("German (de)")});
        page->tgt_language_selector->addItems({QStringLiteral("English (en)"), QStringLiteral("German (de)")});
        page->src_language_selector->setCurrentIndex(0);
        page->tgt_language_selector->setCurrentIndex(1);
        page->source_text->setPlainText(QStringLiteral("x"));
        service.enqueue(test::FakeReply::json(200, translated(1000000)));
        watch.start();
        page->translate_button->click();
        while (!page->translate_button->isEnabled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watch.settle(2000);
        printStretch("1,000,000-character reply on the translation page", watch);
        std::printf("result box holds %lld characters\n", (long long)page->result_text->wholeText().size());
    }

    void pretranslation() {
        seed(QStringLiteral("x"), QString());
        window->table->horizontalHeaderItem(0)->setText(QStringLiteral("en"));
        window->table->horizontalHeaderItem(1)->setText(QStringLiteral("de"));
        writeFile(QStringLiteral("settings/settings.json"), "{\"show_license\": false, \"google_cloud_api_key\": \"k\"}");
        service.enqueue(test::FakeReply::json(200, kLanguages));
        service.enqueue(test::FakeReply::json(200, kLanguages));
        service.enqueue(test::FakeReply::json(200, translated(1000000)));
        watch.start();
        window->auto_translate->auto_translate();
        watch.settle(3000);
        printStretch("1,000,000-character reply pre-translated", watch);
        std::printf("target cell holds %lld characters\n",
                    window->table->item(0, 1) ? (long long)window->table->item(0, 1)->text().size() : -1LL);
    }

    void editor() {
        seed(QString(1024 * 1024, u'x'), QString(1024 * 1024, u'x'));
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        watch.start();
        window->table->setCurrentCell(0, 1);  // the grid edits the cell it moves to
        watch.settle(1000);
        printStretch("cell editor opened on a 1 MiB cell", watch);
        auto* edit = qobject_cast<AutoCompleter*>(QApplication::focusWidget());
        if (!edit) return (void)std::printf("no editor opened\n");
        edit->moveCursor(QTextCursor::End);
        watch.start();
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QStringLiteral("a"), Qt::NoModifier);
        watch.settle(1000);
        printStretch("one character typed", watch);
        std::printf("editor holds %lld characters\n", (long long)edit->cellText().size());
    }
};

// How long a shown box of `Box` takes to take `text` and paint it, wrapping as `mode` says.
template <class Box>
void timeBox(const char* name, QTextOption::WrapMode mode, qsizetype size) {
    Box box;
    box.resize(800, 600);
    box.show();
    (void)QTest::qWaitForWindowExposed(&box);
    box.setWordWrapMode(mode);
    QElapsedTimer clock;
    clock.start();
    box.setPlainText(QString(size, u'x'));
    box.repaint();
    QCoreApplication::processEvents();
    std::printf("%-15s %-26s %8lld characters: %8lld ms\n", name,
                mode == QTextOption::WrapAnywhere ? "wrapping anywhere" : "wrapping at word boundaries",
                (long long)size, (long long)clock.elapsed());
    std::fflush(stdout);
}

// One cell document of `size` characters of "x" laid out by the cell layout: how long a first
// layout, a new width, a paint of the top and one inserted character take.
void cellLayout(qsizetype size) {
    QTextDocument doc;
    CellTextLayout* layout = CellTextLayout::install(&doc);
    doc.setDefaultFont(CellDelegate::cellFont());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(wrap);
    QElapsedTimer clock;
    const auto step = [&](const char* what) {
        std::printf("cell layout, %lld characters of x: %-22s %8lld ms\n", (long long)size, what, (long long)clock.restart());
        std::fflush(stdout);
    };
    clock.start();
    doc.setPlainText(QString(size, u'x'));
    doc.setTextWidth(400);
    (void)layout->documentSize();
    step("laid out");
    doc.setTextWidth(420);
    (void)layout->documentSize();
    step("laid out at a new width");
    QImage image(420, 300, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, 420, 300);
        layout->draw(&painter, context);
    }
    step("top painted");
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("a"));
    (void)layout->documentSize();
    step("one character added");
}

void boxes() {
    for (qsizetype size : {65536, 131072, 262144}) {
        timeBox<QTextEdit>("QTextEdit", QTextOption::WrapAtWordBoundaryOrAnywhere, size);
        timeBox<QPlainTextEdit>("QPlainTextEdit", QTextOption::WrapAtWordBoundaryOrAnywhere, size);
    }
    for (qsizetype size : {262144, 1048576, 8388608}) {
        timeBox<QTextEdit>("QTextEdit", QTextOption::WrapAnywhere, size);
        timeBox<QPlainTextEdit>("QPlainTextEdit", QTextOption::WrapAnywhere, size);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("document");
    const qsizetype mib = argc > 2 ? std::atoi(argv[2]) : mode == "words" ? 32 : 8;
    if (mode == "boxes") {
        boxes();
        return 0;
    }
    if (mode == "layout") {
        cellLayout(argc > 2 ? std::atoi(argv[2]) : 1024 * 1024);
        return 0;
    }
    Bench b;
    if (mode == "document") b.openDocument(QByteArray(mib * 1024 * 1024, 'x'), "one line of x opened as a document");
    else if (mode == "words") b.openDocument(lineOfWords(mib * 1024 * 1024), "one line of words opened as a document");
    else if (mode == "translation") b.translationPage();
    else if (mode == "pretranslation") b.pretranslation();
    else if (mode == "editor") b.editor();
    else std::printf("unknown case %s\n", mode.constData());
    std::fflush(stdout);
    // The window's own end of a run would delete the working database and end the process.
    std::_Exit(0);
}
