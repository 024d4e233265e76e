// What every reader of a user-chosen file does with input that is not a document: devices, FIFOs
// and links to them are refused before a byte is read, and an XML element with thousands of
// attributes is refused as malformed before the XML parser spends seconds on it.

#include "importers/core/csv_file_reader.h"
#include "importers/core/docx_reader.h"
#include "importers/core/import_error.h"
#include "importers/core/pdf_reader.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/core/tbx_reader.h"
#include "importers/core/tmx_reader.h"
#include "importers/core/txt_reader.h"
#include "importers/core/xliff_reader.h"
#include "lookup/core/tbx_termbase.h"
#include "lookup/core/tmx_memory.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QtTest>
#include <functional>

#include <sys/stat.h>

using namespace tess;
using namespace tess::importers;

namespace {

using Reader = std::function<QString(const QString& path)>;  // the failure text, empty on success

// Brings results of different types down to one text, so that readers returning handlers, segment
// lists or bilingual results fit into the same map.
template <typename T>
QString failureOf(const Result<T>& result) {
    // The empty text stands for success, so a reader that failed without a message would look like
    // one that succeeded.
    return result.ok() ? QString() : result.errorMessage();
}

// The keys are also the reader names in the data rows. A name not listed here gives an empty
// std::function from value(), and calling that throws std::bad_function_call.
QMap<QString, Reader> readers() {
    return {
        {"txt", [](const QString& p) { return failureOf(TxtHandler::open(p)); }},
        {"tab-delimited", [](const QString& p) { return failureOf(readTabDelimitedFile(p, false)); }},
        {"csv", [](const QString& p) { return failureOf(readCsvFile(p, false)); }},
        {"docx", [](const QString& p) { return failureOf(DocxHandler::open(p, {}, 0)); }},
        {"pdf", [](const QString& p) { return failureOf(convertPdfToTable(p)); }},
        {"tmx", [](const QString& p) { return failureOf(readTmxFile(p)); }},
        {"xliff", [](const QString& p) { return failureOf(readXliffFile(p)); }},
        {"tbx", [](const QString& p) { return failureOf(readTbxFile(p)); }},
        {"memory", [](const QString& p) { return failureOf(lookup::readTranslationMemory(p)); }},
        {"termbase", [](const QString& p) { return failureOf(lookup::readTermbase(p)); }},
    };
}

// Each attribute starts with a blank, so the result can follow an element name directly: a count
// of 2 gives a0="v" and a1="v", each with a blank in front.
QByteArray manyAttributes(int count) {
    QByteArray out;
    // The number keeps the names distinct. XML forbids the same attribute twice in an element, and
    // the document would then be malformed for that reason instead of the count.
    for (int i = 0; i < count; ++i) out += " a" + QByteArray::number(i) + "=\"v\"";
    return out;
}

// A document of the reader's format whose one element carries 100,000 attributes.
QByteArray hostileDocument(const QString& reader) {
    // Far above the limit of 4096 that the expected message names.
    const QByteArray many = manyAttributes(100000);
    if (reader == "docx") return test::makeDocx(test::wordDocument("<w:p" + many + "><w:r><w:t>x</w:t></w:r></w:p>"));
    if (reader == "xliff")
        return "<xliff xmlns=\"urn:oasis:names:tc:xliff:document:2.0\" version=\"2.0\" srcLang=\"en\" trgLang=\"de\"><file id=\"f\">"
               "<unit id=\"u1\"" + many + "><segment><source>a</source><target>b</target></segment></unit></file></xliff>";
    // Both readers take TBX, so they share one document, as "tmx" and "memory" share the TMX one
    // at the end.
    if (reader == "tbx" || reader == "termbase")
        return "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\" type=\"TBX-Min\" style=\"dct\"><text><body><conceptEntry id=\"1\"" + many +
               "><langSec xml:lang=\"en\"><termSec><term>a</term></termSec></langSec>"
               "<langSec xml:lang=\"de\"><termSec><term>b</term></termSec></langSec></conceptEntry></body></text></tbx>";
    // Also the answer for any name not handled above. A new XML reader of another format needs its
    // own branch.
    return "<tmx version=\"1.4\"><header srclang=\"en\"/><body><tu" + many +
           "><tuv xml:lang=\"en\"><seg>a</seg></tuv><tuv xml:lang=\"de\"><seg>b</seg></tuv></tu></body></tmx>";
}

}  // namespace

class TestReaderInputs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyRegularFiles_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("file");
        // Taken from the map, so a reader added there is tested here without further change: ten
        // readers with three inputs each make 30 rows.
        for (const QString& reader : readers().keys()) {
            QTest::addRow("%s: link to /dev/zero", qPrintable(reader)) << reader << "zero";
            QTest::addRow("%s: FIFO", qPrintable(reader)) << reader << "pipe";
            QTest::addRow("%s: link to a folder", qPrintable(reader)) << reader << "folder";
        }
    }

    // Reading /dev/zero never reaches an end, and opening a FIFO for reading waits for a writer
    // that does not exist here. A reader that loses its check would therefore hang this slot
    // rather than fail it.
    void onlyRegularFiles() {
        QFETCH(QString, reader);
        QFETCH(QString, file);
        test::TempWorkdir wd;
        test::LogCapture log;
        QDir().mkdir("real-folder");
        // QFile::link takes the target first and the name of the link second.
        QVERIFY(QFile::link("/dev/zero", "zero"));
        QVERIFY(QFile::link("real-folder", "folder"));
        // Mode 0600 lets the owner read the FIFO, so a refusal is not a matter of permissions.
        QCOMPARE(::mkfifo("pipe", 0600), 0);
        const QString failure = readers().value(reader)(file);
        QVERIFY(!failure.isEmpty());
        // Either wording passes for each row; the full text is printed when neither fits.
        QVERIFY2(failure.startsWith("Not a regular file") || failure.startsWith("Is a directory"), qPrintable(failure));
    }

    void tooManyAttributes_data() {
        QTest::addColumn<QString>("reader");
        // Only the readers that parse XML are listed, by hand. A new one has to be added here and
        // needs a document from hostileDocument.
        for (const char* reader : {"docx", "tmx", "xliff", "tbx", "memory", "termbase"}) QTest::newRow(reader) << QString(reader);
    }

    void tooManyAttributes() {
        QFETCH(QString, reader);
        test::TempWorkdir wd;
        test::LogCapture log;
        // The file name has no extension: the reader is picked by its key in the map, not by the
        // file.
        wd.writeFile("hostile", hostileDocument(reader));
        const QString failure = readers().value(reader)("hostile");
        // Looks for the sentence anywhere in the failure, because a reader may put its own words
        // around it.
        QVERIFY2(failure.contains("An element carries more than 4096 attributes"), qPrintable(failure));
    }

    void sizeCapsNamedInTheMessage() {
        test::TempWorkdir wd;
        // A sparse file: no disk space is spent on the hole.
        QFile big("big.tmx");
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that has to be refused.
        QVERIFY(big.resize(kExchangeFileSizeLimit + 1));
        big.close();
        test::LogCapture log;
        auto result = readTmxFile("big.tmx");
        QVERIFY(!result.ok());
        // The hole reads as zero bytes, which are not XML. An error about the size instead of the
        // content shows that the size was judged first.
        QCOMPARE(result.error().code, int(ImportErrorKind::FileUnreadable));
        // The limit is written out here, so a change of kExchangeFileSizeLimit also needs a change
        // of this text.
        QCOMPARE(result.errorMessage(), QStringLiteral("TMX files are read up to 512 MB; 'big.tmx' is larger"));
    }
};

QTEST_GUILESS_MAIN(TestReaderInputs)
#include "tst_reader_inputs.moc"
