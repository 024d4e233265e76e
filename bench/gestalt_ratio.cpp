// The gestalt ratio against Python's difflib (SequenceMatcher(None, a, b).ratio()), side by side
// in one run over the same 2,000 pairs of synthetic translation-memory sentences (half near copies,
// half unrelated). Blocks alternate between the two, and which one goes first alternates too, so
// that the load of a shared machine falls on both alike; the figures are medians over the blocks.
// Every ratio is also checked to be the very double difflib gives.
//
// The anchor is the system's own interpreter (Debian 12's python3, 3.11), never whichever python3
// comes first on PATH: a self-built one runs difflib at another speed, and the factor with it.
//
//   bench_gestalt_ratio [blocks]      (default 15; without /usr/bin/python3 it times ours alone)

#include "platform/similarity.h"
#include "similarity_mix.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char* const kSystemPython = "/usr/bin/python3";

// Prints the interpreter's version, then difflib's ratio of every pair once, then times one pass
// over all pairs per "run" line.
const char* const kPythonAnchor = R"(
import difflib, json, sys, time
pairs = json.load(open(sys.argv[1], encoding='utf-8'))
SM = difflib.SequenceMatcher
print(sys.version.split()[0], flush=True)
print(' '.join(repr(SM(None, a, b).ratio()) for a, b in pairs), flush=True)
for line in sys.stdin:
    if line.strip() != 'run':
        break
    t = time.perf_counter_ns()
    for a, b in pairs:
        SM(None, a, b).ratio()
    print(time.perf_counter_ns() - t, flush=True)
)";

class PythonAnchor {
public:
    bool start(const QList<QPair<QString, QString>>& pairs) {
        const QString python = QString::fromLatin1(kSystemPython);
        if (!QFileInfo(python).isExecutable() || !m_file.open()) return false;
        QJsonArray all;
        for (const auto& p : pairs) all.append(QJsonArray{p.first, p.second});
        m_file.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
        m_file.flush();
        // -I: no PYTHON* variables or user site-packages, which could lend it another difflib.
        m_process.start(python, {QStringLiteral("-I"), QStringLiteral("-c"), QString::fromLatin1(kPythonAnchor), m_file.fileName()});
        return m_process.waitForStarted();
    }
    QByteArray readLine() {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(600000)) return {};
        }
        return m_process.readLine().trimmed();
    }
    double nanosecondsPerPass() {
        m_process.write("run\n");
        return readLine().toDouble();
    }
    ~PythonAnchor() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) m_process.kill();
    }

private:
    QTemporaryFile m_file;
    QProcess m_process;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int blocks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const QList<QPair<QString, QString>>& pairs = bench::similarityMix();
    const double count = double(pairs.size());

    double sink = 0;
    auto ours = [&] {
        // Repeated so that one block lasts about as long as a timer tick many times over.
        constexpr int kRepeats = 10;
        const auto t = std::chrono::steady_clock::now();
        for (int r = 0; r < kRepeats; ++r)
            for (const auto& p : pairs) sink += tess::sim::gestaltRatio(p.first, p.second);
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t).count() / kRepeats;
    };

    std::printf("load average before: %s\n", loadAverage().constData());
    PythonAnchor python;
    const bool anchored = python.start(pairs);
    if (anchored) {
        const QByteArray version = python.readLine();
        std::printf("anchor: difflib under %s (%s), Python %s%s\n", kSystemPython,
                    qPrintable(QFileInfo(QString::fromLatin1(kSystemPython)).canonicalFilePath()), version.constData(),
                    version.startsWith("3.11.") ? "" : " (not Debian 12's 3.11: the factor is not comparable)");
        const QList<QByteArray> ratios = python.readLine().split(' ');
        int differ = 0;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const double theirs = i < ratios.size() ? std::strtod(ratios[i].constData(), nullptr) : -1;
            if (tess::sim::gestaltRatio(pairs[i].first, pairs[i].second) != theirs) ++differ;
        }
        std::printf("pairs: %d, ratios differing from difflib: %d\n", int(pairs.size()), differ);
    } else {
        std::printf("anchor skipped: %s is missing (install Debian's python3 package); timing this "
                    "implementation alone\n", kSystemPython);
    }

    ours();  // warm
    std::vector<double> mine, theirs, factor;
    for (int b = 0; b < blocks; ++b) {
        double m = 0, p = 0;
        if (b % 2 == 0) m = ours();
        if (anchored) p = python.nanosecondsPerPass();
        if (b % 2 == 1) m = ours();
        mine.push_back(m / count / 1000);
        if (anchored) {
            theirs.push_back(p / count / 1000);
            factor.push_back(p / m);
        }
    }
    std::printf("blocks: %d\n", blocks);
    std::printf("gestalt ratio, this implementation: median %.3f us/pair (%.0f pairs/s)\n", median(mine),
                1e6 / median(mine));
    if (anchored) {
        std::printf("difflib (system python3):           median %.3f us/pair\n", median(theirs));
        std::printf("speed-up over difflib: median %.1fx, range %.1f-%.1fx\n", median(factor),
                    *std::min_element(factor.begin(), factor.end()), *std::max_element(factor.begin(), factor.end()));
    }
    std::printf("load average after: %s\n", loadAverage().constData());
    return sink == 42;
}
