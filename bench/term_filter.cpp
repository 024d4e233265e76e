// A termbase import into a large table: 100,000 terms of one to three words, a few per cent of
// them in the source text, imported into 10,000 rows through the import tool as the translator
// runs it. Printed: the time from the end of the file's reading to the closing box (the term
// filter, storing, listing and the marking of the source column), and the longest time a 5 ms
// timer on the GUI thread did not fire meanwhile, beside the same stretch for an ordinary rebuild
// of the grid from the same 10,000 rows. Targets on a quiet machine: under 2000 ms, and no
// stretch more than 100 ms over the rebuild's. On a busy machine the processor time of the whole
// program over the same span is printed too (on a quiet one it is about the time on the clock).
//
// Run from anywhere: it works in a temporary working directory of its own.
//   build/bench/bench_term_filter [terms] [rows] [rounds]     (defaults 100000 10000 3)

#include "app/prompts.h"
#include "app/resources.h"
#include "bench_prompts.h"
#include "grid_segments.h"
#include "loop_watch.h"
#include "lookup/import_termbase.h"
#include "mainwindow/main_window.h"
#include "synthetic_text.h"
#include "termbase/core/termbase_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tess;

namespace {

qint64 processCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Answers the file dialog with the termbase and every box with OK, noting when the first box came.
class Answers : public ::tess::bench::BenchPrompts {
public:
    QElapsedTimer* clock = nullptr;
    qint64 boxAt = -1;
    qint64 boxCpu = -1;
    QString boxText;
    QMessageBox::StandardButton message(const prompts::Message& m) override {
        if (boxAt < 0) {
            boxAt = clock->nsecsElapsed();
            boxCpu = processCpuNs();
            boxText = m.text;
        }
        return QMessageBox::Ok;
    }
};

using ::tess::bench::LoopWatch;
using ::tess::bench::runFor;

struct Corpus {
    QList<sql::Params> rows;
    QList<exporter::TbxEntry> terms;
};

// Rows of natural sentences; terms: one in 30 a run of one to three words cut from a row (found),
// the others one to three words of another vocabulary (almost never found).
Corpus makeCorpus(int termCount, int rowCount) {
    ::bench::SyntheticText text(7);
    ::bench::SyntheticText other(11);
    Corpus c;
    QList<QStringList> words;
    for (int r = 0; r < rowCount; ++r) {
        const QString s = text.sentence();
        c.rows.append({s, QString()});
        words.append(s.split(QLatin1Char(' ')));
    }
    std::mt19937 rng(5);
    QSet<QString> seen;
    while (c.terms.size() < termCount) {
        const int n = 1 + int(rng() % 3);
        QString term;
        if (rng() % 30 == 0) {
            const QStringList& row = words[int(rng() % words.size())];
            const int at = int(rng() % std::max<qsizetype>(1, row.size() - n + 1));
            term = row.mid(at, n).join(QLatin1Char(' '));
            term.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        } else {
            QStringList parts;
            for (int i = 0; i < n; ++i) parts.append(other.word());
            term = parts.join(QLatin1Char(' '));
        }
        if (term.trimmed().isEmpty() || seen.contains(term)) continue;
        seen.insert(term);
        c.terms.append({c.terms.size(), term, QStringLiteral("Ziel ") + term});
    }
    return c;
}

void storeRows(const QList<sql::Params>& rows) {
    auto db = DatabaseManager::open(WORKING_DB);
    (void)db->execute(QStringLiteral("DELETE FROM data"));
    (void)db->executemany(QStringLiteral("INSERT INTO data (source, target) VALUES (?, ?)"), rows);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int termCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rowCount = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    tess::bench::prepareWindowFiles();
    registerResources();

    const Corpus corpus = makeCorpus(termCount, rowCount);
    QElapsedTimer clock;
    clock.start();
    Answers answers;
    answers.clock = &clock;
    answers.path = dir.filePath(QStringLiteral("terms.tbx"));
    {
        QFile f(answers.path);
        const auto bytes = termbase::termbaseBytes(QStringLiteral("en"), QStringLiteral("de"), corpus.terms);
        if (!bytes || !f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size()) return 1;
    }
    prompts::install(&answers);
    auto* window = new MainWindow(qApp, QStringLiteral("English"));
    window->show();
    storeRows(corpus.rows);

    double best = 1e12, bestCpu = 1e12, bestStretch = 1e12, bestRebuild = 1e12;
    for (int round = 0; round < rounds; ++round) {
        LoopWatch watch(5);  // the longest time between two firings of a 5 ms timer
        // The ordinary rebuild of the same rows, as the event loop sees it.
        storeRows(corpus.rows);
        watch.start();
        QTimer::singleShot(20, window, [window] { window->workspace->load_table(); });
        runFor(400);
        watch.stop();
        bestRebuild = std::min(bestRebuild, watch.longestMs());

        std::atomic<qint64> readAt{-1};
        std::atomic<qint64> readCpu{-1};
        answers.boxAt = -1;
        window->import_termbase->import_termbase();
        QObject::connect(window->import_termbase->import_thread, &ImportThread::finished, window,
                         [&] {
                             readAt = clock.nsecsElapsed();
                             readCpu = processCpuNs();
                         }, Qt::DirectConnection);
        watch.start();
        while (window->import_termbase->importRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runFor(100);
        watch.stop();
        int marked = 0;
        for (int r = 0; r < window->table->rowCount(); ++r)
            if (window->table->item(r, 0)->text().contains(QChar(0x02F9))) ++marked;
        const double ms = double(answers.boxAt - readAt) / 1e6;
        const double cpu = double(answers.boxCpu - readCpu) / 1e6;
        std::printf("round %d: filter to box %8.1f ms (processor %8.1f ms); longest GUI stretch %7.1f ms (rebuild alone %6.1f ms); "
                    "kept %lld of %d terms, %d of %d rows marked\n",
                    round + 1, ms, cpu, watch.longestMs(), bestRebuild,
                    (long long)window->workspace->termlist.size(), termCount, marked, rowCount);
        std::fflush(stdout);
        best = std::min(best, ms);
        bestCpu = std::min(bestCpu, cpu);
        bestStretch = std::min(bestStretch, watch.longestMs());
    }
    std::printf("termbase import, %d terms into %d rows (best of %d)\n", termCount, rowCount, rounds);
    std::printf("  reading's end to the closing box : %8.1f ms (target < 2000); processor time %.1f ms\n", best, bestCpu);
    std::printf("  longest GUI stretch              : %8.1f ms (rebuild alone %.1f ms; target: at most 100 ms more)\n",
                bestStretch, bestRebuild);
    delete window;
    prompts::install(nullptr);
    return 0;
}
