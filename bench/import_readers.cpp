// Reading speed of the two heaviest imports: a 100,000-unit TMX memory and a 5,000-paragraph
// DOCX document. The inputs are generated into a temporary folder first.

#include "importers/core/docx_reader.h"
#include "importers/core/tmx_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef TESS_HAVE_GBENCH
#include <benchmark/benchmark.h>
#endif

namespace {

// Created on the first call and removed with its contents when the program ends normally, so
// generated files stay available to every benchmark in the run.
QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

// The unit count is part of the file name, so a second call with the same count returns the
// existing file. That matters with Google Benchmark, which may call a benchmark function several
// times while it settles on an iteration count.
QString makeTmx(int units) {
    const QString path = workDir().filePath(QStringLiteral("memory-%1.tmx").arg(units));
    if (QFile::exists(path)) return path;
    QByteArray xml;
    // A size estimate that avoids repeated regrowth, about 26 MB for 100,000 units. It is no
    // limit: the array still grows if the text turns out longer.
    xml.reserve(units * 260);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
           "  <header creationtool=\"bench\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en\" "
           "srclang=\"en\" datatype=\"plaintext\"/>\n  <body>\n";
    for (int i = 0; i < units; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "    <tu tuid=\"" + n + "\">\n      <tuv xml:lang=\"en\"><seg>Segment number " + n +
               " with <bpt i=\"1\">&lt;b&gt;</bpt>bold<ept i=\"1\">&lt;/b&gt;</ept> text &amp; more.</seg></tuv>\n"
               "      <tuv xml:lang=\"de\"><seg>Segment Nummer " + n + " mit fettem Text und mehr.</seg></tuv>\n    </tu>\n";
    }
    xml += "  </body>\n</tmx>\n";
    QFile f(path);
    // A short write aborts too, so no benchmark reads a truncated memory. The file is flushed and
    // closed when `f` goes out of scope, before the caller can open it.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size()) std::abort();
    return path;
}

// libzip takes over the malloc'ed copy (last argument 1) and frees it itself. The copy has to
// outlive this call because the data is read only in `zip_close`.
void addEntry(zip_t* zip, const char* name, const QByteArray& data) {
    void* copy = std::malloc(size_t(data.size()) + 1);
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* src = zip_source_buffer(zip, copy, zip_uint64_t(data.size()), 1);
    if (zip_file_add(zip, name, src, ZIP_FL_ENC_UTF_8) < 0) std::abort();
}

// Every paragraph has three runs with differing properties: plain, bold with a size, and italic
// with a language and a tab between two texts. This gives the reader formatting changes inside
// each paragraph. Files are reused by paragraph count, as in `makeTmx`.
QString makeDocx(int paragraphs) {
    const QString path = workDir().filePath(QStringLiteral("document-%1.docx").arg(paragraphs));
    if (QFile::exists(path)) return path;
    QByteArray body;
    for (int i = 0; i < paragraphs; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr>"
                "<w:r><w:t xml:space=\"preserve\">Paragraph " + n + " starts plain, </w:t></w:r>"
                "<w:r><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>goes bold</w:t></w:r>"
                "<w:r><w:rPr><w:i/><w:lang w:val=\"en-GB\"/></w:rPr><w:t xml:space=\"preserve\"> and italic</w:t><w:tab/>"
                "<w:t>after a tab.</w:t></w:r></w:p>";
    }
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" +
        body + "<w:sectPr/></w:body></w:document>";
    int error = 0;
    // `ZIP_CREATE` allows a path that does not exist yet, and `ZIP_TRUNCATE` ignores any previous
    // content.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) std::abort();
    addEntry(zip, "[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    addEntry(zip, "_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    addEntry(zip, "word/document.xml", document);
    // The entries are compressed and the file is written here, so the path is returned only after
    // this succeeds.
    if (zip_close(zip) != 0) std::abort();
    return path;
}

// Aborts on failure so that a failed read cannot pass for a fast one. The returned size gives
// callers a value to consume or print.
qsizetype readTmxOnce(const QString& path) {
    auto result = tess::importers::readTmxFile(path);
    if (!result) std::abort();
    return result->size();
}

// Opens a new handler on each call, so the measured time covers opening the document as well as
// reading it.
qsizetype readDocxOnce(const QString& path) {
    auto handler = tess::importers::DocxHandler::open(path, {}, 0);
    if (!handler) std::abort();
    return handler->read_file().size();
}

}  // namespace

#ifdef TESS_HAVE_GBENCH

// The input is made before the loop and stays out of the timing. Items are counted as units, so 5
// iterations report 500,000 items and the rate reads as units per second.
static void BM_ReadTmx100k(benchmark::State& state) {
    const QString path = makeTmx(100000);
    for (auto _ : state) benchmark::DoNotOptimize(readTmxOnce(path));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_ReadTmx100k)->Unit(benchmark::kMillisecond);

// Here an item is a paragraph, so the rate is not comparable with that of the TMX benchmark.
static void BM_ReadDocx5000(benchmark::State& state) {
    const QString path = makeDocx(5000);
    for (auto _ : state) benchmark::DoNotOptimize(readDocxOnce(path));
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ReadDocx5000)->Unit(benchmark::kMillisecond);

// Written out instead of using the library's main macro so that a Qt application object exists
// while the benchmarks run. `Initialize` must come before the run, as it reads the benchmark flags
// from the command line.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

// The fallback without Google Benchmark: both inputs are generated before any timer starts, and
// the three rounds are printed one by one without averaging.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString tmx = makeTmx(100000);
    const QString docx = makeDocx(5000);
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const qsizetype units = readTmxOnce(tmx);
        // `restart()` returns the time so far and resets the clock in one step, so the DOCX figure
        // starts from zero here.
        const qint64 tmxMs = t.restart();
        const qsizetype paragraphs = readDocxOnce(docx);
        std::printf("TMX %lld units: %lld ms; DOCX %lld paragraphs: %lld ms\n", (long long)units, (long long)tmxMs,
                    (long long)paragraphs, (long long)t.elapsed());
    }
    return 0;
}

#endif
