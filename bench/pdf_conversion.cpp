// The PDF reader page's text export on a long document: a PDF of 220 pages of wrapped lines
// (about 1.2 million characters) written with QPdfWriter, converted into paragraphs and saved as
// TXT and as DOCX, each step timed. The export runs on the GUI thread, so the sum is how long the
// window waits. Pass a path to convert another PDF instead.
//
//   QT_QPA_PLATFORM=offscreen bench_pdf_conversion [file.pdf]

#include "viewers/core/pdf_conversion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

namespace {

QString generatedPdf(const QString& folder) {
    const QString path = folder + QStringLiteral("/long_lines.pdf");
    const QStringList words = QStringLiteral("the translation workbench splits every document into segments and keeps "
                                             "each one in a table row until it is exported again")
                                  .split(u' ');
    QRandomGenerator random(7);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (int page = 0; page < 220; ++page) {
        if (page > 0) writer.newPage();
        for (int line = 0; line < 60; ++line) {
            QString text;
            while (text.size() < 85) text += words[random.bounded(int(words.size()))] + u' ';
            if (random.bounded(6) == 0) text = text.trimmed() + u'.';
            if (random.bounded(8) == 0) text[0] = text[0].toUpper();
            painter.drawText(36, 40 + line * 12, text.trimmed());
        }
    }
    return path;
}

template <typename Fn>
double seconds(Fn&& fn) {
    QElapsedTimer clock;
    clock.start();
    fn();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = QDir::temp().filePath(QStringLiteral("tess-bench-pdf-export"));
    QDir().mkpath(folder);
    const QString pdf = argc > 1 ? QString::fromLocal8Bit(argv[1]) : generatedPdf(folder);

    for (int round = 0; round < 3; ++round) {
        QStringList entries;
        const double convert = seconds([&] {
            auto result = tess::viewers::convertPdfText(pdf);
            if (!result) std::abort();
            entries = *result;
        });
        const double txt = seconds([&] {
            if (!tess::viewers::savePdfTextAsTxt(folder + QStringLiteral("/out.txt"), entries)) std::abort();
        });
        const double docx = seconds([&] {
            if (!tess::viewers::savePdfTextAsDocx(folder + QStringLiteral("/out.docx"), entries)) std::abort();
        });
        qsizetype characters = 0;
        for (const QString& e : entries) characters += e.size();
        std::printf("%lld entries, %lld characters: convert %.3f s, TXT %.3f s, DOCX %.3f s\n",
                    (long long)entries.size(), (long long)characters, convert, txt, docx);
    }
    return 0;
}
