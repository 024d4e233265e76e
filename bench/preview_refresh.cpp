// The preview page over a large translation grid: refreshes after the whole column, one target
// cell (in the middle, near the top) and the style map changed, each timed as the user feels it
// (the longest stretch the GUI thread spends without returning to the event loop, while the
// preview is rewritten and for a while after, when the text box may still lay it out) and in
// total; a text box resized and given a larger font while the reader is in the middle (the
// longest stretch until every paragraph is laid out again, and how often the paragraph at the
// top of the view changed meanwhile: never, when the view keeps its place), over the grid's rows
// and over 20,000 rows of mixed scripts (their fonts loaded before); then the cost of a refresh
// tick when nothing changed, which the 1000 ms timer pays all run long. Stretches are given on the
// clock and in processor time of the GUI thread. Target: no stretch over 20 ms on a quiet machine.
//
//   build/bench/bench_preview_refresh 100000     (GAPS=1 also prints every stretch over 10 ms)

#include "app/resources.h"
#include "grid_segments.h"
#include "loop_watch.h"
#include "mainwindow/main_window.h"
#include "table/row_header.h"
#include "viewers/core/preview_layout.h"
#include "viewers/preview_pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tess;

namespace {

using ::tess::bench::LoopWatch;
using ::tess::bench::runFor;

struct Stretch {
    double wallMs = 0;
    double cpuMs = 0;
};

Stretch longest(const LoopWatch& watch) { return {watch.longestMs(), watch.longestCpuMs()}; }

struct Refresh {
    double totalMs = 0;
    Stretch build;
    Stretch after;
};

// One refresh as the timer makes it, after `change`, timed from the event loop.
template <typename Change>
Refresh measureRefresh(MainWindow& w, Change change) {
    change();
    runFor(200);
    PreviewPane& pane = *w.preview_pane;
    LoopWatch watch;
    QElapsedTimer clock;
    bool shown = false;
    Refresh r;
    const auto done = QObject::connect(&pane, &PreviewPane::preview_updated, [&] {
        r.totalMs = double(clock.nsecsElapsed()) / 1e6;
        if (qEnvironmentVariableIsSet("GAPS")) std::printf("shown at %.1f ms\n", r.totalMs);
        shown = true;
    });
    QTimer::singleShot(0, &pane, [&] {
        clock.start();
        pane.update_preview();
    });
    watch.start();
    while (!shown) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    r.build = longest(watch);
    watch.start();
    runFor(1500);
    r.after = longest(watch);
    QObject::disconnect(done);
    return r;
}

void print(const char* what, const Refresh& r) {
    std::printf("  %s: %.0f ms in total, longest GUI stretch %.1f ms (%.1f ms of processor time) while it runs, "
                "%.1f ms (%.1f) in the 1.5 s after\n",
                what, r.totalMs, r.build.wallMs, r.build.cpuMs, r.after.wallMs, r.after.cpuMs);
}

// The paragraph at the top of the text box.
int topParagraph(QTextEdit* box) { return box->cursorForPosition(QPoint(1, 1)).blockNumber(); }

bool laidOut(QTextEdit* box) {
    const auto* layout = qobject_cast<const viewers::PreviewLayout*>(box->document()->documentLayout());
    return !layout || layout->waitingBlocks() == 0;
}

void settle(QTextEdit* box) {
    runFor(100);
    while (!laidOut(box)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    runFor(100);
}

// The reader in the middle of a text box `fromWidth` wide; then `change`, timed until every
// paragraph is laid out again, the top paragraph looked at on every pass of the event loop.
template <typename Change>
void measureRelayout(QTextEdit* box, const char* what, int fromWidth, Change change) {
    // Fixed widths: the page's layout would give the box its own width again.
    box->setFixedWidth(fromWidth);
    settle(box);
    QScrollBar* bar = box->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle(box);
    const int top = topParagraph(box);
    const int range = bar->maximum();
    int moves = 0;
    int shown = top;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const int now = topParagraph(box);
        if (now != shown) ++moves;
        shown = now;
    });
    LoopWatch watch;
    QElapsedTimer clock;
    watch.start();
    look.start();
    clock.start();
    change();
    QCoreApplication::processEvents();
    while (!laidOut(box)) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double settledMs = double(clock.nsecsElapsed()) / 1e6;
    runFor(200);
    look.stop();
    const Stretch s = longest(watch);
    std::printf("  %s: laid out again in %.0f ms, longest GUI stretch %.1f ms (%.1f ms of processor time); "
                "top paragraph %d, changed %d times; scroll range %d -> %d\n",
                what, settledMs, s.wallMs, s.cpuMs, top, moves, range, bar->maximum());
}

// Paragraphs of Latin, Arabic, Chinese, Devanagari, Cyrillic and Thai text, alone and mixed.
const QStringList kPieces = {
    QStringLiteral("The quick brown fox jumps over the lazy dog"),
    QStringLiteral("مرحبا بالعالم، هذه فقرة من اليمين إلى اليسار"),
    QStringLiteral("敏捷的棕色狐狸跳过了那只懒狗，然后跑进了森林"),
    QStringLiteral("तेज़ भूरी लोमड़ी आलसी कुत्ते के ऊपर कूदती है"),
    QStringLiteral("Съешь же ещё этих мягких французских булок"),
    QStringLiteral("สุนัขจิ้งจอกสีน้ำตาลกระโดดข้ามสุนัขขี้เกียจ"),
};

// The first text of a script in a size loads its fonts and fills the glyph caches (tens of
// milliseconds, once a run, whatever shows it): a text box like the preview's paints every piece,
// plain, bold and italic, in both sizes before the timing.
void loadScriptFonts(QTextEdit* box) {
    QTextEdit warm(box->parentWidget());
    warm.setGeometry(box->geometry());
    QString html;
    for (const char* tag : {"span", "b", "i"})
        html += QStringLiteral("<p><%1>%2</%1></p>").arg(QLatin1String(tag), kPieces.join(u' ').toHtmlEscaped());
    warm.setHtml(html);
    warm.show();
    for (const char* size : {"16px", "20px"}) {
        warm.setStyleSheet(QString(box->styleSheet()).replace(QStringLiteral("16px"), QLatin1String(size)));
        warm.repaint();
        runFor(50);
    }
}

void storeMixedScriptSegments(int n) {
    auto db = DatabaseManager::open(WORKING_DB);
    (void)db->execute(QStringLiteral("DELETE FROM data"));
    QList<sql::Params> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        QStringList text{QString::number(i)};
        for (int k = 0; k <= i % 4; ++k) text.append(kPieces.at((i * 7 + k * 5) % kPieces.size()));
        rows.append({QStringLiteral("s%1").arg(i), text.join(QStringLiteral(" <-1->·<-1-> "))});
    }
    (void)db->executemany(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), rows);
}

void measureRelayouts(QTextEdit* box) {
    measureRelayout(box, "text box 700 -> 350 px", 700, [&] { box->setFixedWidth(350); });
    measureRelayout(box, "text box 350 -> 700 px", 350, [&] { box->setFixedWidth(700); });
    // The first change to a size also loads that size's fonts; the second one shows the layout.
    // Qt's font cache lets go of engines nobody used for a while, so the fonts are loaded again
    // right before: what the first change then shows is the layout, as in the second.
    const QString sheet = box->styleSheet();
    loadScriptFonts(box);
    for (const char* what : {"font 16 -> 20 px", "font 16 -> 20 px again"}) {
        measureRelayout(box, what, 700, [&] {
            box->setStyleSheet(QString(sheet).replace(QStringLiteral("16px"), QStringLiteral("20px")));
        });
        box->setStyleSheet(sheet);
        settle(box);
    }
}

void loadGrid(MainWindow& w) {
    w.workspace->load_table();
    // The grid measures its rows while idle; let it finish so that only the preview is timed.
    auto* rows = qobject_cast<RowHeader*>(w.table->verticalHeader());
    while (rows && rows->rowsWaiting() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (QTimer* t : w.findChildren<QTimer*>()) t->stop();
}

const QString kW = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"");

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    bench::prepareWindowFiles();
    registerResources();
    auto* w = new MainWindow(&app, QStringLiteral("English"));
    // Only the preview works: the other timers of the window (statistics, counters, autosave) stand
    // still, and the preview's own timer is replaced by the calls below.
    for (QTimer* t : w->findChildren<QTimer*>()) t->stop();
    w->show();
    w->preview_page_action->trigger();
    bench::storeGridSegments(n);
    w->workspace->styles.insert(1, QStringLiteral("<w:rPr %1><w:b/></w:rPr>").arg(kW));
    loadGrid(*w);

    std::printf("rows %d:\n", n);
    print("whole column written", measureRefresh(*w, [] {}));
    print("one target cell edited", measureRefresh(*w, [&] {
              w->table->item(n / 2, 1)->setText(QStringLiteral("edited <-1->target<-1-> text"));
          }));
    // Near the top nearly every paragraph lies below the change.
    print("one target cell edited near the top", measureRefresh(*w, [&] {
              w->table->item(n / 100, 1)->setText(QStringLiteral("edited <-1->near<-1-> the top"));
          }));
    print("style map changed (every row rewritten)", measureRefresh(*w, [&] {
              w->workspace->styles.insert(1, QStringLiteral("<w:rPr %1><w:i/></w:rPr>").arg(kW));
          }));

    QTextEdit* box = w->preview_pane->preview_text;
    measureRelayouts(box);

    constexpr int mixedRows = 20000;
    std::printf("rows %d of mixed scripts:\n", mixedRows);
    storeMixedScriptSegments(mixedRows);
    loadScriptFonts(box);
    loadGrid(*w);
    print("whole column written", measureRefresh(*w, [] {}));
    measureRelayouts(box);

    // A tick with nothing changed, as the timer and the selection hook make it.
    PreviewPane& pane = *w->preview_pane;
    constexpr int ticks = 100000;
    QList<qint64> costs;
    costs.reserve(ticks);
    QElapsedTimer tick;
    for (int i = 0; i < ticks; ++i) {
        tick.start();
        pane.update_preview();
        costs.append(tick.nsecsElapsed());
    }
    std::sort(costs.begin(), costs.end());
    std::printf("  unchanged tick: median %.3f us, 99.9th percentile %.3f us, longest %.3f us\n",
                double(costs.at(ticks / 2)) / 1e3, double(costs.at(ticks - ticks / 1000)) / 1e3,
                double(costs.last()) / 1e3);
    std::fflush(stdout);
    // The window's own end of a run would delete the working database and end the process; the
    // working folder (20 MB at 100,000 rows) goes first, which leaving this way would skip.
    dir.remove();
    std::_Exit(0);
}
