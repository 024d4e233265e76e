// PDF export speed and its text layer as a reader meets it: 1,000 rows (mostly Latin sentences,
// every tenth row in one of nine other scripts) laid out and finished in memory, timed over a few
// rounds; then the document is handed to poppler's pdftotext and every row is looked for in what
// comes back (white space and poppler's direction marks aside).
//
//   bench_pdf_export [rows] [rounds]

#include "export/core/pdf_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kOtherScripts{
    QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03BA\u03B5\u03AF\u03BC\u03B5\u03BD\u03BF"),
    QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0442\u0435\u043A\u0441\u0442"),
    QStringLiteral("\u7E41\u9AD4\u4E2D\u6587\u6E2C\u8A66"),
    QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"),
    QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F"),
    QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22"),
    QStringLiteral("smile \U0001F600 thumbs \U0001F44D"),
    QStringLiteral("\u65E5\u672C\u8A9E\u306E\u6587"),
};

QList<tess::exporter::ExportRow> rowsOf(int count) {
    const QStringList words = QStringLiteral("the translation workbench splits every document into segments and keeps each "
                                             "one in a table row until it is exported again with office fluency")
                                  .split(QLatin1Char(' '));
    QRandomGenerator random(11);
    QList<tess::exporter::ExportRow> rows;
    for (int i = 0; i < count; ++i) {
        QString target;
        if (i % 10 == 9) {
            target = kOtherScripts[(i / 10) % kOtherScripts.size()];
        } else {
            const int n = 6 + int(random.bounded(30));
            for (int w = 0; w < n; ++w) target += (w ? QStringLiteral(" ") : QString()) + words[random.bounded(int(words.size()))];
        }
        rows.append({QStringLiteral("source"), QStringLiteral("%1 %2").arg(i).arg(target)});
    }
    return rows;
}

QString withoutSpacing(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace() && !(c.unicode() >= 0x202A && c.unicode() <= 0x202E)) out += c;
    return out;
}

bool holdsRightToLeft(const QString& text) {
    for (const QChar c : text)
        if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL) return true;
    return false;
}

QStringList sortedWords(QString line) {
    for (QChar& c : line)
        if (c.unicode() >= 0x202A && c.unicode() <= 0x202E) c = QLatin1Char(' ');  // they end a word too
    QStringList words;
    for (const QString& w : line.split(QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption),
                                       Qt::SkipEmptyParts))
        if (const QString bare = withoutSpacing(w); !bare.isEmpty()) words << bare;
    words.sort();
    return words;
}

// How many rows come back whole from the text layer, each found in order after the one before.
// A line that mixes directions may come back with its words in another order (the reader
// cannot tell the paragraph's direction), so such a row counts when one line holds its words.
int rowsExtracted(const QByteArray& pdf, const QList<tess::exporter::ExportRow>& rows) {
    const QString path = QDir::temp().filePath(QStringLiteral("tess-bench-pdf-export.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) std::abort();
    file.close();
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "pdftotext failed\n");
        return -1;
    }
    const QString extracted = QString::fromUtf8(process.readAllStandardOutput());
    QList<QStringList> lineWords;
    for (const QString& line : extracted.split(QLatin1Char('\n'))) lineWords << sortedWords(line);
    const QString text = withoutSpacing(extracted);
    int found = 0;
    qsizetype from = 0;
    for (const auto& row : rows) {
        const qsizetype at = text.indexOf(withoutSpacing(row.target), from);
        if (at >= 0) from = at;
        if (at >= 0 || (holdsRightToLeft(row.target) && lineWords.contains(sortedWords(row.target)))) {
            ++found;
        } else if (qEnvironmentVariableIsSet("TESS_BENCH_VERBOSE")) {
            std::printf("missing: %s\n", qPrintable(row.target));
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int count = args.value(0, QStringLiteral("1000")).toInt();
    const int rounds = std::max(1, args.value(1, QStringLiteral("5")).toInt());
    const auto rows = rowsOf(count);

    QList<double> seconds;
    QByteArray pdf;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        auto bytes = tess::exporter::pdfBytes(rows, tess::exporter::PdfInfo{});
        seconds << clock.nsecsElapsed() / 1e9;
        if (!bytes) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(bytes.errorMessage()));
            return 1;
        }
        pdf = *bytes;
        std::printf("round %d: %8.3f s\n", round + 1, seconds.last());
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%d rows: median %.3f s, best %.3f s, %lld bytes\n", count, seconds[seconds.size() / 2], seconds.first(),
                (long long)pdf.size());
    std::printf("rows whose text comes back from pdftotext: %d of %d\n", rowsExtracted(pdf, rows), count);
    return 0;
}
