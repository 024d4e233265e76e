// Hostile documents that used to cost seconds or gigabytes, and what the readers make of them now:
// - one XML element with 100,000 attributes (refused before the parser sees it), next to the cost
//   of that parse and the guard's own cost on an ordinary 100,000-unit memory;
// - a termbase of 100,000 nested conceptEntry elements, through the termbase import and the
//   bilingual TBX reader;
// - a Word document with 2,000 namespace declarations on its root and 200,000 formatted runs;
// - cells the text normaliser reads for every count: "a<b " 25,000 times, "˹" 100,000 times and
//   other markup that never finishes, next to an ordinary cell of the same length.
//
//   bench_hostile_inputs [--unguarded]   (--unguarded also times Qt's parse of the 100,000 attributes)
//   bench_hostile_inputs --normaliser    (the normaliser's cells alone)

#include "importers/core/docx_reader.h"
#include "importers/core/tbx_reader.h"
#include "importers/core/tmx_reader.h"
#include "lookup/core/tbx_termbase.h"
#include "platform/xml_guard.h"
#include "stats/core/text_normaliser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

// Wall-clock time of one call, in seconds: nanoseconds divided by 1e9, so 250,000,000 ns gives
// 0.25. Checks placed inside the callable are timed along with the work.
double seconds(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e9;
}

// On Linux `ru_maxrss` is in kilobytes and is the highest resident size the process has reached so
// far. It never falls when memory is freed, so two readings differ only if the work between them
// went above every earlier peak.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The attribute names are numbered because XML forbids repeating a name on one element; with equal
// names a parser would stop at the second one instead of meeting the full count. A count of 3
// gives `<tu a0="v" a1="v" a2="v">`, and the rest of the memory is a normal single unit.
QByteArray manyAttributes(int count) {
    QByteArray tag = "<tu";
    for (int i = 0; i < count; ++i) tag += " a" + QByteArray::number(i) + "=\"v\"";
    return "<tmx version=\"1.4\"><header/><body>" + tag +
           "><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu></body></tmx>";
}

// The comparison case: few attributes per element, a different `tuid` for each unit, and inline
// `bpt`/`ept` tags in the source only. Their content is escaped, so `&lt;b&gt;` reaches a reader
// as the text `<b>` and not as an element.
QByteArray ordinaryMemory(int units) {
    QByteArray xml = "<tmx version=\"1.4\"><header srclang=\"en\"/><body>\n";
    for (int i = 0; i < units; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<tu tuid=\"" + n + "\"><tuv xml:lang=\"en\"><seg>Segment number " + n +
               " with <bpt i=\"1\">&lt;b&gt;</bpt>bold<ept i=\"1\">&lt;/b&gt;</ept> text.</seg></tuv>"
               "<tuv xml:lang=\"de\"><seg>Segment Nummer " + n + " mit fettem Text.</seg></tuv></tu>\n";
    }
    return xml + "</body></tmx>\n";
}

// Each repeated entry leaves its `conceptEntry` open, so the next one lands inside it, and the
// closing tags follow in one block. A depth of 2 gives open, open, close, close. Every level
// carries its own complete English and German term ahead of its nested child.
QByteArray nestedTermbase(int depth) {
    const QByteArray entry = "<conceptEntry><langSec xml:lang=\"en\"><termSec><term>t</term></termSec></langSec>"
                             "<langSec xml:lang=\"de\"><termSec><term>u</term></termSec></langSec>";
    return "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" type=\"TBX-Min\"><text><body>" + entry.repeated(depth) +
           QByteArray("</conceptEntry>").repeated(depth) + "</body></text></tbx>";
}

// libzip reads the data only when the archive is closed, by which time a temporary passed as
// `data` is gone, so the entry gets its own copy. The final argument 1 hands that copy to libzip,
// which releases it with `free()`; it must therefore come from `malloc`. The extra byte keeps the
// request above zero for empty data.
void addEntry(zip_t* zip, const char* name, const QByteArray& data) {
    void* copy = std::malloc(size_t(data.size()) + 1);
    std::memcpy(copy, data.constData(), size_t(data.size()));
    if (zip_file_add(zip, name, zip_source_buffer(zip, copy, zip_uint64_t(data.size()), 1), ZIP_FL_ENC_UTF_8) < 0) std::abort();
}

// Builds the package wholly in memory and returns its zipped bytes. All declarations sit on the
// root element, so they are in scope for every run below it; all runs share one paragraph, and
// each has its own bold property.
QByteArray declarationHeavyDocx(int declarations, int runs) {
    QByteArray root = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    for (int i = 0; i < declarations; ++i) root += " xmlns:n" + QByteArray::number(i) + "=\"urn:n:" + QByteArray::number(i) + "\"";
    QByteArray body = "<w:p>";
    for (int i = 0; i < runs; ++i) body += "<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r>";
    const QByteArray document = root + "><w:body>" + body + "</w:p></w:body></w:document>";
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Closing the archive drops its reference to the buffer. This second reference keeps the
    // buffer alive for reading back the result, and the `zip_source_free` at the end releases it.
    zip_source_keep(buffer);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    addEntry(zip, "[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    addEntry(zip, "_rels/.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
             "Target=\"word/document.xml\"/></Relationships>");
    addEntry(zip, "word/document.xml", document);
    // The archive is written into the buffer here, so its size and bytes can be read only after
    // this call succeeds.
    if (zip_close(zip) != 0) std::abort();
    zip_source_open(buffer);
    // Seeking to the end makes the position equal to the archive's size. The seek back to the
    // start is needed before reading, or the read would begin at the end and return nothing.
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    zip_source_read(buffer, out.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

// The repeat counts even out the different pattern lengths: 4 characters x 25,000 is 100,000, 6 x
// 16,000 is 96,000, and the tag pairs come to 3 x 12,500 + 4 x 12,500 = 87,500. Times in the table
// can thus be compared with the ordinary cell in the last row.
void normaliserCells() {
    const struct {
        const char* what;
        QString text;
    } cells[] = {
        {"\"a<b \" x 25,000", QStringLiteral("a<b ").repeated(25000)},
        {"\"\u02F9\" x 100,000", QStringLiteral("\u02F9").repeated(100000)},
        {"\"<a x='\" x 16,000", QStringLiteral("<a x='").repeated(16000)},
        {"\"<!--\" x 25,000", QStringLiteral("<!--").repeated(25000)},
        {"\"<a>\" x 12,500 + \"</b>\" x 12,500", QStringLiteral("<a>").repeated(12500) + QStringLiteral("</b>").repeated(12500)},
        {"ordinary words, 100,000 chars", QStringLiteral("word ").repeated(20000)},
    };
    std::printf("Text normaliser, one cell of about 100,000 characters (median of 5):\n");
    for (const auto& cell : cells) {
        std::vector<double> runs;
        // Comparing sizes uses the result and also enforces a rule: the normalised text may not be
        // longer than its input, or the run aborts.
        for (int round = 0; round < 5; ++round)
            runs.push_back(seconds([&] { if (tess::stats::preprocess(cell.text).size() > cell.text.size()) std::abort(); }));
        std::sort(runs.begin(), runs.end());
        // With five sorted runs, index 2 is the median; the index depends on the round count
        // above.
        std::printf("  %-36s %8.4f s\n", cell.what, runs[2]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool unguarded = app.arguments().contains(QStringLiteral("--unguarded"));
    if (app.arguments().contains(QStringLiteral("--normaliser"))) {
        normaliserCells();
        return 0;
    }

    const QByteArray hostile = manyAttributes(100000);
    std::printf("100,000 attributes on one element (%lld bytes)\n", (long long)hostile.size());
    std::printf("  TMX reader refuses it in          %8.3f s\n",
                seconds([&] { if (tess::importers::readTmxData(hostile)) std::abort(); }));
    // The refusal above aborts if the reader accepts the input, so a printed time always belongs
    // to a rejected document. This parse is opt-in and goes straight to Qt, without the reader's
    // check.
    if (unguarded)
        std::printf("  Qt's stream reader alone parses it %7.3f s\n", seconds([&] {
                        // `atEnd()` also turns true after a parse error, so the loop ends on
                        // malformed input too.
                        QXmlStreamReader xml(hostile);
                        while (!xml.atEnd()) xml.readNext();
                    }));
    const QByteArray memory = ordinaryMemory(100000);
    // Both are sums over three rounds. The printed seconds are divided by 3, while the percentage
    // needs no division because the 3 cancels out.
    double guard = 0, read = 0;
    for (int round = 0; round < 3; ++round) {
        // The guard's result is true when it objects, the opposite of the reader's below, hence
        // the two opposite abort conditions.
        guard += seconds([&] { if (tess::xml::checkAttributeCounts(memory)) std::abort(); });
        read += seconds([&] { if (!tess::importers::readTmxData(memory)) std::abort(); });
    }
    std::printf("Ordinary 100,000-unit memory (%.1f MB): guard %.3f s of a %.3f s read (%.1f%%)\n", memory.size() / 1e6,
                guard / 3, read / 3, 100 * guard / read);

    // The same bytes go through both readers, and each must accept them or the run aborts.
    const QByteArray termbase = nestedTermbase(100000);
    std::printf("100,000 nested conceptEntry elements (%.1f MB)\n", termbase.size() / 1e6);
    std::printf("  termbase import                   %8.3f s\n",
                seconds([&] { if (!tess::lookup::parseTermbase(termbase)) std::abort(); }));
    std::printf("  bilingual TBX reader              %8.3f s\n",
                seconds([&] { if (!tess::importers::readTbxData(termbase)) std::abort(); }));

    const QByteArray docx = declarationHeavyDocx(2000, 200000);
    // Taken after the document is built, so the peak already includes generating it and all the
    // earlier inputs. The later figure rises only if reading needs more than that.
    const long before = peakKilobytes();
    qsizetype styleChars = 0;
    const double docxSeconds = seconds([&] {
        auto handler = tess::importers::DocxHandler::openBytes(docx, {}, 0);
        if (!handler) std::abort();
        handler->read_file();
        // Adds up the length of each entry as if it were stored separately. Strings that share
        // their data are counted in full each time, so this is a measure of text, not of memory
        // used.
        for (const QString& entry : std::as_const(handler->styles)) styleChars += entry.size();
    });
    std::printf("Word document, 2,000 declarations and 200,000 formatted runs (%lld bytes zipped):\n"
                "  read in %.3f s, peak memory %ld MB (was %ld MB before), %.1f M characters of entries (shared)\n",
                (long long)docx.size(), docxSeconds, peakKilobytes() / 1024, before / 1024, styleChars / 1e6);
    normaliserCells();
    return 0;
}
