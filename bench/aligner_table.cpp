// The aligner with a 100,000-unit TMX: reading the file, filling the table and showing it
// (layout, the rows on screen measured, one paint), then adding, removing and moving one row in
// the middle of the table, each with the layout and paint that follow it.
//
// Run from anywhere, on a display or offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_aligner_table

#include "aligner/aligner.h"
#include "aligner/aligner_table_view.h"
#include "aligner/core/aligner_model.h"
#include "app/resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tess;

namespace {

constexpr int kUnits = 100000;

// Every other unit is long enough to wrap in the table's columns.
QString makeTmx(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("memory.tmx"));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n";
    xml.reserve(kUnits * 400);
    for (int i = 0; i < kUnits; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray source = i % 2 ? "Segment " + n + ": the quick brown fox."
                                        : "Source segment " + n + ": the quick brown fox jumps over the lazy dog, and "
                                          "then it runs into the forest where nobody can follow it any more.";
        const QByteArray target = i % 2 ? "Segment " + n + ": der schnelle braune Fuchs."
                                        : "Zielsegment " + n + ": der schnelle braune Fuchs springt \xC3\xBC" "ber den faulen "
                                          "Hund und l\xC3\xA4uft dann in den Wald, wo ihm niemand mehr folgen kann.";
        xml += "<tu><tuv xml:lang=\"en\"><seg>" + source + "</seg></tuv><tuv xml:lang=\"de\"><seg>" + target +
               "</seg></tuv></tu>\n";
    }
    xml += "</body></tmx>\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(xml);
    return path;
}

// What the event loop does before the user sees the change: pending events, the idle fit of the
// rows on screen, and one paint of the table.
void show(Aligner& page) {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    page.aligner_table->viewport()->repaint();
}

struct Figures {
    QList<double> ms;
    void add(qint64 ns) { ms.append(double(ns) / 1e6); }
    void print(const char* what) {
        std::sort(ms.begin(), ms.end());
        std::printf("%-28s median %8.2f ms   max %8.2f ms   (%lld runs)\n", what, ms[ms.size() / 2], ms.last(),
                    (long long)ms.size());
    }
};

void loadAndShow(Aligner& page, const QString& tmx) {
    Figures read;
    Figures total;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        page.source_file = tmx;
        page.target_file = tmx;
        auto result = page.read_bilingual_file(tmx);
        read.add(t.nsecsElapsed());
        page.populate_aligner_table(*result);
        show(page);
        total.add(t.nsecsElapsed());
    }
    std::printf("rows in the table: %d\n", page.aligner_model->rowCount());
    read.print("read 100k-unit TMX");
    total.print("read, fill and show");
}

template <typename Op>
void timeOp(Aligner& page, const char* what, Op op) {
    Figures f;
    for (int i = 0; i < 25; ++i) {
        const QModelIndex middle = page.aligner_model->index(kUnits / 2 + (i % 5), 0);
        page.aligner_table->setCurrentIndex(middle);
        page.aligner_table->scrollTo(middle);
        show(page);
        QElapsedTimer t;
        t.start();
        op();
        show(page);
        f.add(t.nsecsElapsed());
    }
    f.print(what);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    registerResources();
    QTemporaryDir dir;
    const QString tmx = makeTmx(dir);
    Aligner page;
    page.resize(1080, 680);
    page.show();
    QCoreApplication::processEvents();

    loadAndShow(page, tmx);
    timeOp(page, "add row (100k rows)", [&] { page.add_row(); });
    timeOp(page, "remove row (100k rows)", [&] { page.remove_row(); });
    timeOp(page, "move line up (100k rows)", [&] { page.move_line_up(); });
    timeOp(page, "move line down (100k rows)", [&] { page.move_line_down(); });
    return 0;
}
