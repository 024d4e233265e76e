// PDF import speed side by side with poppler's pdftotext: a long text document written by
// LibreOffice (about 1.3 million characters on some 220 pages), read by the import's page-text
// extraction, by pdftotext, and (with --qtpdf) by Qt Pdf's getAllText page by page, the way the
// import read it before. The document is generated once with soffice into a cache folder; pass a
// path to read another PDF instead.
//
//   bench_pdf_text [--qtpdf] [file.pdf]

#include "importers/core/pdf_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>

namespace {

// Adds user and system time, each a whole-second part plus microseconds: 1 s + 250000 us user and
// 0 s + 500000 us system give 1.75. With RUSAGE_SELF it covers all threads of this process; with
// RUSAGE_CHILDREN only child processes that have ended and been waited for.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray longDocument() {
    const QList<QByteArray> words = QByteArray("the translation workbench splits every document into segments and keeps "
                                               "each one in a table row until it is exported again with client-vendor "
                                               "state-of-the-art memory lookup")
                                        .split(' ');
    // The fixed seed makes every run produce the same text, so timings from different machines are
    // taken on the same document.
    QRandomGenerator random(7);
    QByteArray body;
    qsizetype characters = 0;
    // Only paragraph text counts toward the limit, not the markup around it; the last paragraph
    // may overshoot it.
    while (characters < 1'300'000) {
        QByteArray paragraph;
        // 40 to 119 words, so the paragraph is never empty and its first character can be
        // capitalised below.
        const int count = 40 + int(random.bounded(80));
        for (int i = 0; i < count; ++i) paragraph += (i ? " " : "") + words[random.bounded(int(words.size()))];
        paragraph[0] = char(std::toupper(paragraph[0]));
        paragraph += '.';
        characters += paragraph.size();
        // The words go in unescaped, which holds only while the list above has no '&' or '<'.
        body += "<text:p text:style-name=\"Standard\">" + paragraph + "</text:p>\n";
    }
    // The XML declaration has to be the very first thing in the file, so nothing may come between
    // the opening of the raw string and it.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
  <office:styles><style:default-style style:family="paragraph"><style:text-properties
    style:font-name="Liberation Serif" fo:font-size="11.5pt"/></style:default-style>
  <style:style style:name="Standard" style:family="paragraph"/></office:styles>
  <office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21cm"
    fo:page-height="29.7cm" fo:margin-top="1cm" fo:margin-bottom="1cm" fo:margin-left="1cm" fo:margin-right="1cm"/>
  </style:page-layout></office:automatic-styles>
  <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
  <office:body><office:text>)" +
           body + "</office:text></office:body></office:document>\n";
}

QString generatedPdf() {
    const QString folder = QDir::temp().filePath(QStringLiteral("tess-bench-pdf"));
    const QString pdf = folder + QStringLiteral("/long_text.pdf");
    // Existence is the only test: after a change to longDocument the cached PDF must be deleted,
    // or the old text is measured again.
    if (QFile::exists(pdf)) return pdf;
    QDir().mkpath(folder);
    QFile source(folder + QStringLiteral("/long_text.fodt"));
    if (!source.open(QIODevice::WriteOnly) || source.write(longDocument()) < 0) std::abort();
    // Closing flushes the buffered text to disk before soffice, a separate process, reads it.
    source.close();
    std::printf("Writing %s with LibreOffice (once)...\n", qPrintable(pdf));
    // A profile folder of its own keeps the conversion apart from a LibreOffice the user may have
    // open. The output takes the source's base name, so long_text.fodt becomes the long_text.pdf
    // looked for below.
    const int code = QProcess::execute(QStringLiteral("soffice"),
                                       {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                        QStringLiteral("--outdir"), folder, source.fileName()});
    // execute gives a negative code when soffice cannot start or crashes; the file is checked as
    // well, since an exit code of 0 alone does not prove that a PDF was written.
    if (code != 0 || !QFile::exists(pdf)) {
        std::fprintf(stderr, "soffice could not write the PDF\n");
        std::exit(1);
    }
    return pdf;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
    qsizetype characters = 0;
};

// Takes the CPU reading outside the wall clock's span, so its cost stays out of the wall time.
// `who` must match where `run` does its work: a child's time is missing from RUSAGE_SELF.
Timing measure(const std::function<qsizetype()>& run, int who = RUSAGE_SELF) {
    QElapsedTimer clock;
    const double cpu = cpuSeconds(who);
    clock.start();
    Timing t;
    t.characters = run();
    t.wall = clock.nsecsElapsed() / 1e9;
    t.cpu = cpuSeconds(who) - cpu;
    return t;
}

// Ratios are this run divided by `base`: 0.5 s against 2.0 s prints 0.25x, so below 1 means faster
// than pdftotext.
void report(const char* what, const Timing& t, const Timing* base = nullptr) {
    std::printf("%-32s %9.3f s wall %9.3f s CPU %9lld characters", what, t.wall, t.cpu, (long long)t.characters);
    if (base) std::printf("   %.2fx wall, %.2fx CPU of pdftotext", t.wall / base->wall, t.cpu / base->cpu);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Removing the flag wherever it stands leaves the PDF path, if given, as the first argument.
    const bool withQtPdf = args.removeAll(QStringLiteral("--qtpdf")) > 0;
    const QString pdf = args.isEmpty() ? generatedPdf() : args.first();

    QPdfDocument probe;
    probe.load(pdf);
    std::printf("%s: %d pages\n", qPrintable(pdf), probe.pageCount());
    probe.close();

    for (int round = 0; round < 3; ++round) {
        const Timing poppler = measure([&] {
            QProcess process;
            process.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
            // Waits without a time limit, and must come before measure takes its second reading:
            // the child's CPU time is counted only once it has ended.
            process.waitForFinished(-1);
            // Decoded first, so that the count is in QString's UTF-16 units like the other two,
            // not in UTF-8 bytes.
            return qsizetype(QString::fromUtf8(process.readAllStandardOutput()).size());
        }, RUSAGE_CHILDREN);
        const Timing ours = measure([&] {
            auto pages = tess::importers::extractPdfPageTexts(pdf);
            if (!pages) std::abort();
            qsizetype n = 0;
            for (const QString& page : *pages) n += page.size();
            return n;
        });
        report("pdftotext -raw", poppler);
        report("import page texts", ours, &poppler);
        if (withQtPdf && round == 0) {
            const Timing qt = measure([&] {
                // Opened inside the timed run, because the other two readers also pay for opening
                // the file.
                QPdfDocument document;
                document.load(pdf);
                qsizetype n = 0;
                for (int page = 0; page < document.pageCount(); ++page) n += document.getAllText(page).text().size();
                return n;
            });
            report("Qt Pdf getAllText per page", qt, &poppler);
        }
    }
    return 0;
}
