// The termbase editor's reading of a TBX-Min file, counting what Save would not write back, on an
// ordinary file of 100,000 entries and on hostile shapes of about the same size: back matter
// 100,000 levels deep with a record at every level, 100,000 nested elements in the body, and
// 200,000 comments and processing instructions. Each is read three times; the best is printed.
//
//   build/bench/bench_termbase_open [ordinary|back|body|comments]   (one of them alone)

#include "termbase/core/termbase_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

const QByteArray kRoot = "<?xml version='1.0' encoding='UTF-8'?><tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text><body>";
const QByteArray kEntry = "<conceptEntry id=\"T001\"><langSec xml:lang=\"en\"><termSec><term>cat</term></termSec></langSec>"
                          "<langSec xml:lang=\"de\"><termSec><term>Katze</term></termSec></langSec></conceptEntry>";

QByteArray ordinary(int n) {
    QByteArray out = kRoot;
    for (int i = 0; i < n; ++i)
        out += "<conceptEntry id=\"T" + QByteArray::number(i + 1) + "\"><langSec xml:lang=\"en\"><termSec><term>s" +
               QByteArray::number(i) + "</term></termSec></langSec><langSec xml:lang=\"de\"><termSec><term>t" +
               QByteArray::number(i) + "</term></termSec></langSec></conceptEntry>";
    return out + "</body></text></tbx>";
}

QByteArray deepBack(int levels) {
    QByteArray out = kRoot + kEntry + "</body><back><refObjectSec>";
    for (int i = 0; i < levels; ++i) out += "<x><refObject/>";
    for (int i = 0; i < levels; ++i) out += "</x>";
    return out + "</refObjectSec></back></text></tbx>";
}

QByteArray deepBody(int levels) {
    QByteArray out = kRoot + kEntry;
    for (int i = 0; i < levels; ++i) out += "<x a=\"1\">t";
    for (int i = 0; i < levels; ++i) out += "</x>";
    return out + "</body></text></tbx>";
}

QByteArray comments(int n) {
    QByteArray out = kRoot + kEntry;
    for (int i = 0; i < n; ++i) out += "<!--c--><?p x?>";
    return out + "</body></text></tbx>";
}

double best(const std::function<void()>& run) {
    double out = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        run();
        out = std::min(out, clock.nsecsElapsed() / 1e9);
    }
    return out;
}

void time(const char* what, const QByteArray& document) {
    QString said;
    const double s = best([&] {
        const auto opened = tess::termbase::parseTermbase(document);
        if (!opened) std::abort();
        said = tess::termbase::leftOutText(opened->leftOut);
    });
    std::printf("%-44s %6.1f MB %8.3f s  left out: %s\n", what, document.size() / 1e6, s,
                qPrintable(said.isEmpty() ? QStringLiteral("nothing") : said));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == u"ordinary") time("100,000 ordinary entries", ordinary(100000));
    if (only.isEmpty() || only == u"back") time("back matter 100,000 levels deep", deepBack(100000));
    if (only.isEmpty() || only == u"body") time("100,000 nested elements in the body", deepBody(100000));
    if (only.isEmpty() || only == u"comments") time("100,000 comments and instructions", comments(100000));
    return 0;
}
