// Wall time and peak memory of opening large line-based files through the two openers, one child
// process per case so that each peak (ru_maxrss) belongs to that case alone:
// - a 16 MB CSV of 4,000,000 rows "a,b" and a 32 MiB text file of line feeds (as a document and as a
//   tab-delimited file) are over the 1,000,000-line cap: refused within 2 s, peaking under 300 MiB;
// - a 36 KB DOCX of 4,000,000 empty paragraphs is over the 1,000,000-paragraph cap: refused within
//   2 s, peaking under 300 MiB;
// - one line of 64M tabs read by the tab-delimited reader, and one record of 16M fields read by
//   the CSV reader, each without a window: peaking under ten times the file's size;
// - a CSV of 1,000,000 short rows is at the cap: opened, peaking under 1 GiB. Besides the whole
//   run's peak (which takes in the statistics' recount of the new table on their own thread: the
//   child waits until the statistics show the new table, then settles a little longer) the child
//   notes the peak when the grid has been rebuilt, and a further case reads the same file with
//   the CSV reader alone, without a window.
// Each child builds the main window first; its peak before the open is printed too.
//
// A child is stopped at 6 GiB of address space or after 240 s (a file the openers do not refuse
// can claim far more); it is then reported as stopped.
//
// Run from anywhere: it works in temporary folders of its own.
//   build/bench/bench_open_caps            every case once
//   build/bench/bench_open_caps 3          every case three times, in turn
//   build/bench/bench_open_caps 1 0,3      only the cases numbered 0 and 3

#include "app/prompts.h"
#include "app/resources.h"
#include "app/workspace.h"
#include "bench_prompts.h"
#include "importers/core/csv_file_reader.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "mainwindow/main_window.h"
#include "stats/stats_engine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

extern char** environ;

using namespace tess;

namespace {

enum class Open { Document, Bilingual, CsvReaderAlone, TabReaderAlone };

// Refused: within 2 s under 300 MiB. Opened: all 1,000,000 rows under 1 GiB. OneRow: read as one
// row, peaking under ten times the file's size.
enum class Target { Refused, Opened, OneRow };

struct Case {
    const char* name;
    const char* file;
    Open open;
    Target target;
};

const Case kCases[] = {
    {"CSV 4,000,000 rows \"a,b\" (16 MB)", "rows-4m.csv", Open::Bilingual, Target::Refused},
    {"TXT 32 MiB of line feeds, as a document", "feeds-32m.txt", Open::Document, Target::Refused},
    {"TXT 32 MiB of line feeds, tab-delimited", "feeds-32m.txt", Open::Bilingual, Target::Refused},
    {"CSV 1,000,000 short rows", "rows-1m.csv", Open::Bilingual, Target::Opened},
    {"CSV 1,000,000 short rows, reader alone", "rows-1m.csv", Open::CsvReaderAlone, Target::Opened},
    {"DOCX 4,000,000 empty paragraphs", "paragraphs-4m.docx", Open::Document, Target::Refused},
    {"Tab-delimited line of 64M tabs, reader alone", "tabs-64m.txt", Open::TabReaderAlone, Target::OneRow},
    {"CSV record of 16M fields, reader alone", "fields-16m.csv", Open::CsvReaderAlone, Target::OneRow},
};

constexpr double kRefusedSeconds = 2.0;
constexpr long kRefusedPeakMiB = 300;
constexpr long kOpenedPeakMiB = 1024;
constexpr int kRows = 1000000;
constexpr long kOneRowPeakTimesFile = 10;
constexpr rlim_t kChildAddressSpace = rlim_t(6) * 1024 * 1024 * 1024;
constexpr unsigned kChildSeconds = 240;
constexpr int kSettleMs = 1000;         // after the statistics have counted the opened table
constexpr int kStatisticsMs = 120000;   // the longest wait for that count (a bound, not a target)

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

// Writes `count` lines made by line(i) in small pieces: a child's ru_maxrss starts from this
// process's own peak (it is kept across exec), so this process stays small.
template <typename Line>
void writeLines(const QString& path, int count, Line line) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    QByteArray piece;
    for (int i = 0; i < count; ++i) {
        piece += line(i);
        if (piece.size() >= 65536 || i + 1 == count) {
            if (f.write(piece) != piece.size()) std::abort();
            piece.clear();
        }
    }
}

// A Word package whose body is `paragraphs` empty paragraphs; the part goes through a file so that
// this process never holds it whole.
void writeEmptyParagraphsDocx(const QString& path, int paragraphs) {
    const QString part = path + QStringLiteral(".document.xml");
    writeLines(part, paragraphs + 2, [paragraphs](int i) -> QByteArray {
        if (i == 0)
            return "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        if (i == paragraphs + 1) return "</w:body></w:document>";
        return "<w:p/>";
    });
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) std::abort();
    const auto add = [zip](const char* name, zip_source_t* source) {
        if (!source || zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) < 0) std::abort();
    };
    static const char kTypes[] =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    static const char kRels[] =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    add("[Content_Types].xml", zip_source_buffer(zip, kTypes, sizeof kTypes - 1, 0));
    add("_rels/.rels", zip_source_buffer(zip, kRels, sizeof kRels - 1, 0));
    add("word/document.xml", zip_source_file(zip, QFile::encodeName(part).constData(), 0, -1));
    if (zip_close(zip) != 0) std::abort();
    QFile::remove(part);
}

void makeInputs(const QString& folder) {
    writeLines(folder + QStringLiteral("/rows-4m.csv"), 4000000, [](int) { return QByteArray("a,b\n"); });
    writeLines(folder + QStringLiteral("/feeds-32m.txt"), 32 * 1024 * 1024, [](int) { return QByteArray("\n"); });
    writeLines(folder + QStringLiteral("/rows-1m.csv"), kRows, [](int i) {
        const QByteArray n = QByteArray::number(i);
        return "row " + n + ",Zeile " + n + "\n";
    });
    writeEmptyParagraphsDocx(folder + QStringLiteral("/paragraphs-4m.docx"), 4000000);
    writeLines(folder + QStringLiteral("/tabs-64m.txt"), 64 * 1024, [](int) { return QByteArray(1024, '\t'); });
    writeLines(folder + QStringLiteral("/fields-16m.csv"), 16 * 1024, [](int i) {
        return QByteArray(i == 0 ? 1023 : 1024, ',');  // 16M - 1 commas: 16M empty fields
    });
}

// Clears the table, takes no header line and keeps the language codes; notes the last error box.
class CapPrompts : public ::tess::bench::BenchPrompts {
public:
    QString error;

    QMessageBox::StandardButton message(const prompts::Message& m) override {
        if (m.title == QStringLiteral("Clear Table?")) return QMessageBox::Yes;
        if (m.title == QStringLiteral("Header Option") || m.title == QStringLiteral("Question")) return QMessageBox::No;
        if (m.icon == QMessageBox::Critical) error = m.text;
        return BenchPrompts::message(m);
    }
};

void prepareWorkdir(const QString& dir) {
    QDir::setCurrent(dir);
    for (const char* sub : {"settings", "databases", "docs/licenses"}) QDir().mkpath(QString::fromLatin1(sub));
    for (const char* name : {"settings/settings.json", "docs/SHORTCUTS.md", "docs/licenses/EULA.md"})
        writeFile(QString::fromLatin1(name), name[0] == 's' ? "{\"show_license\": false}" : "# -\n");
}

long peakMiBSoFar() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// What a child prints as its last line: "<ms> <rows> <MiB before> <MiB at the grid> <error box>".
void printResult(qint64 ms, qsizetype rows, long before, long atGrid, const QString& error) {
    std::printf("%lld %lld %ld %ld %s\n", (long long)ms, (long long)rows, before, atGrid, error.left(160).toUtf8().constData());
    std::fflush(stdout);
}

int readCsvAlone(int argc, char** argv, const QString& path) {
    QCoreApplication app(argc, argv);
    const long before = peakMiBSoFar();
    QElapsedTimer t;
    t.start();
    const auto read = importers::readCsvFile(path, false);
    printResult(t.elapsed(), read ? read->result.size() : 0, before, -1, read ? QString() : read.errorMessage());
    std::_Exit(0);
}

int readTabAlone(int argc, char** argv, const QString& path) {
    QCoreApplication app(argc, argv);
    const long before = peakMiBSoFar();
    QElapsedTimer t;
    t.start();
    const auto read = importers::readTabDelimitedFile(path, false);
    printResult(t.elapsed(), read ? read->size() : 0, before, -1, read ? QString() : read.errorMessage());
    std::_Exit(0);
}

// The child: one open of one file through the opener.
int runCase(int argc, char** argv, const Case& c, const QString& path) {
    const rlimit space{kChildAddressSpace, kChildAddressSpace};
    setrlimit(RLIMIT_AS, &space);
    alarm(kChildSeconds);
    if (c.open == Open::CsvReaderAlone) return readCsvAlone(argc, argv, path);
    if (c.open == Open::TabReaderAlone) return readTabAlone(argc, argv, path);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    prepareWorkdir(dir.path());
    registerResources();
    CapPrompts answers;
    answers.path = path;
    prompts::install(&answers);
    auto* window = new MainWindow(qApp, QStringLiteral("English"));
    window->show();
    QCoreApplication::processEvents();
    long atGrid = -1;
    QObject::connect(window->workspace, &Workspace::table_loaded, [&atGrid] { atGrid = peakMiBSoFar(); });
    const long before = peakMiBSoFar();
    QElapsedTimer t;
    t.start();
    if (c.open == Open::Bilingual) window->open_source_target_file->open_source_target_file();
    else window->open_source_file->open_source_file();
    const qint64 ms = t.elapsed();
    // The statistics count the new table on their own thread, holding what they measured: the
    // peak of an open includes that count.
    StatsEngine* statistics = StatsEngine::of(window->workspace);
    // A tick asked for here counts again whenever the table changed since the last count, so
    // figures that stand after a tick belong to the table as it is now.
    const auto counted = [&] {
        statistics->refresh();
        return !statistics->isCounting() && statistics->figures() && statistics->figures()->rows == window->table->rowCount();
    };
    QElapsedTimer settle;
    settle.start();
    while (!counted() && settle.elapsed() < kStatisticsMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!counted()) std::fprintf(stderr, "the statistics did not count the opened table within %d s\n", kStatisticsMs / 1000);
    settle.restart();
    while (settle.elapsed() < kSettleMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    printResult(ms, window->table->rowCount(), before, atGrid, answers.error);
    // The window and its grid are left to the process's end: their teardown is not the open.
    std::_Exit(0);
}

struct Outcome {
    double seconds = 0;
    long long rows = 0;
    long beforeMiB = 0;
    long atGridMiB = -1;
    long peakMiB = 0;
    std::string error;
    std::string stopped;  // how a child that did not finish ended
};

std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// Starts this program again for one case and reads its line; the peak comes from wait4.
bool spawnCase(int index, const QString& path, Outcome& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* self = "/proc/self/exe";
    const std::string indexText = std::to_string(index);
    const QByteArray pathBytes = QFile::encodeName(path);
    char* args[] = {const_cast<char*>(self), const_cast<char*>("--case"), const_cast<char*>(indexText.c_str()),
                    const_cast<char*>(pathBytes.constData()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    out.peakMiB = usage.ru_maxrss / 1024;
    if (WIFSIGNALED(status)) {
        out.stopped = std::string("ended by signal ") + strsignal(WTERMSIG(status));
        return true;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.stopped = "ended with exit code " + std::to_string(WEXITSTATUS(status));
        return true;
    }
    const std::string line = lastLine(text);  // the program's own output may come first
    long long ms = 0;
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%lld %lld %ld %ld %n", &ms, &out.rows, &out.beforeMiB, &out.atGridMiB, &consumed) < 4)
        return false;
    out.seconds = double(ms) / 1000.0;
    out.error = line.substr(size_t(consumed));
    return true;
}

void report(const Case& c, const Outcome& o, long fileMiB) {
    if (!o.stopped.empty()) {
        std::printf("%-46s %s, peak %5ld MiB  TARGET MISSED\n", c.name, o.stopped.c_str(), o.peakMiB);
        return;
    }
    bool met = false;
    switch (c.target) {
    case Target::Refused:
        met = o.rows <= 1 && !o.error.empty() && o.seconds <= kRefusedSeconds && o.peakMiB < kRefusedPeakMiB;
        break;
    case Target::Opened: met = o.rows == kRows && o.peakMiB < kOpenedPeakMiB; break;
    case Target::OneRow: met = o.rows == 1 && o.error.empty() && o.peakMiB < kOneRowPeakTimesFile * fileMiB; break;
    }
    std::printf("%-46s %6.2f s  peak %5ld MiB (before the open %4ld MiB", c.name, o.seconds, o.peakMiB, o.beforeMiB);
    if (o.atGridMiB >= 0) std::printf(", grid rebuilt %5ld MiB", o.atGridMiB);
    std::printf(")  rows %7lld  %s\n", o.rows, met ? "target met" : "TARGET MISSED");
    if (!o.error.empty()) std::printf("    box: %s\n", o.error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int caseCount = int(sizeof kCases / sizeof kCases[0]);
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) {
        const int index = std::atoi(argv[2]);
        if (index < 0 || index >= caseCount) return 2;
        return runCase(argc, argv, kCases[index], QString::fromLocal8Bit(argv[3]));
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QList<int> chosen;
    for (const QByteArray& n : QByteArray(argc > 2 ? argv[2] : "").split(','))
        if (!n.isEmpty()) chosen << n.toInt();
    QTemporaryDir inputs;
    if (!inputs.isValid()) return 1;
    makeInputs(inputs.path());
    std::printf("Targets: refused within %.0f s peaking under %ld MiB; the 1,000,000-row CSV opened under %ld MiB; "
                "a one-row file read under %ldx its size.\n",
                kRefusedSeconds, kRefusedPeakMiB, kOpenedPeakMiB, kOneRowPeakTimesFile);
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < caseCount; ++i) {
            if (!chosen.isEmpty() && !chosen.contains(i)) continue;
            Outcome outcome;
            const QString path = inputs.path() + u'/' + QString::fromLatin1(kCases[i].file);
            if (!spawnCase(i, path, outcome)) {
                std::printf("%-46s the child could not be run\n", kCases[i].name);
                continue;
            }
            report(kCases[i], outcome, long(QFileInfo(path).size() / (1024 * 1024)));
            std::fflush(stdout);
        }
    return 0;
}
