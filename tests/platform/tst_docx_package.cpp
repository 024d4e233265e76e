/*
 * Checks reading of Word packages: opening a zip from bytes or a file, reading parts with a size
 * cap, finding the main document part and resolving relationship targets. The packages are built
 * in memory by test::makeZip, and the helpers supply the content types and relationships XML that
 * lead to the main part. Some archives are cut, altered or given a false size, so that each kind
 * of failure shows up at the step meant to report it. Opening and reading are separate steps, and
 * several damaged archives must open and fail only when a part is read.
 */
#include "platform/docx_package.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QtTest>

using namespace tess;
using docx::Package;
using docx::PackageError;

namespace {

// The %1 is filled in by types() with the content type of the main part, the one thing that varies
// between packages here.
const QByteArray kTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"%1\"/></Types>";

QByteArray types(const char* mainType) { return QString::fromLatin1(kTypes).arg(QLatin1String(mainType)).toUtf8(); }

// Builds a package-level relationships part whose single entry, of type officeDocument, points at
// the given target.
QByteArray rels(const char* target) {
    return QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/officeDocument\" Target=\"") +
           target + "\"/></Relationships>";
}

const char* kDocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// Rewrites the uncompressed-size fields of the first local header and central entry.
QByteArray withDeclaredSize(QByteArray zip, quint32 size) {
    // Writes the size over four bytes, lowest first, as zip stores numbers: 100 becomes 64 00 00
    // 00 in hex.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i) zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    put(22);  // local file header: uncompressed size
    // The central directory repeats the size, so both copies must change to agree. Its entry is
    // found by signature, and the size field lies 24 bytes into it.
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    put(central + 24);
    return zip;
}

}  // namespace

class TestDocxPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsAndReadsParts() {
        auto pkg = Package::openBytes(test::makeZip({{"a.txt", "alpha"}, {"dir/b.xml", "<b/>"}}));
        QVERIFY2(pkg.ok(), qPrintable(pkg.errorMessage()));
        QCOMPARE(pkg->partNames(), (QStringList{"a.txt", "dir/b.xml"}));
        QCOMPARE(*pkg->readPart("dir/b.xml"), QByteArray("<b/>"));
        // Package part names ignore case and a leading slash.
        QCOMPARE(*pkg->readPart("/DIR/B.xml"), QByteArray("<b/>"));
        QVERIFY(pkg->hasPart("A.TXT"));
        auto missing = pkg->readPart("c.txt");
        QVERIFY(!missing.ok());
        QCOMPARE(docx::packageErrorOf(missing.error()), PackageError::PartMissing);
    }

    void openFileFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // written to `name` unless null
        QTest::addColumn<int>("kind");
        QTest::newRow("missing file") << "none.docx" << QByteArray() << int(PackageError::FileMissing);
        // The bytes are null, so no file is written. The test makes a folder of this name instead.
        QTest::newRow("folder") << "folder.docx" << QByteArray() << int(PackageError::FileUnreadable);
        QTest::newRow("plain text") << "text.docx" << QByteArray("just some text\n") << int(PackageError::NotAPackage);
        // Even with no data at all, an archive with this one entry takes over 100 bytes for its
        // headers and end record. The first 60 bytes therefore lack the end record, which a zip
        // reader needs to find the entries.
        QTest::newRow("truncated archive") << "cut.docx" << test::makeZip({{"a.txt", QByteArray(5000, 'a')}}).left(60)
                                           << int(PackageError::NotAPackage);
    }

    void openFileFailures() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        // The names in the table are relative, so the work folder must be set up before the folder
        // or file is made.
        test::TempWorkdir wd;
        if (name == "folder.docx") QDir().mkdir(name);
        if (!bytes.isNull()) wd.writeFile(name, bytes);
        auto pkg = Package::openFile(name);
        QVERIFY(!pkg.ok());
        // An error's code holds the PackageError value as an int, which is why the table stores
        // the kinds converted to int.
        QCOMPARE(pkg.error().code, kind);
        QVERIFY(!pkg.errorMessage().isEmpty());
    }

    void openFileReadsParts() {
        test::TempWorkdir wd;
        wd.writeFile("x.docx", test::makeZip({{"p.xml", "<p>x</p>"}}));
        auto pkg = Package::openFile("x.docx");
        QVERIFY(pkg.ok());
        QCOMPARE(*pkg->readPart("p.xml"), QByteArray("<p>x</p>"));
    }

    void partSizeCap() {
        // 4 MB of zeros deflate to a few kilobytes: the classic bomb shape.
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        const QByteArray zip = test::makeZip({{"bomb.xml", zeros}});
        // Makes sure the zip really is small, so that the refusal below comes from the unpacked
        // size.
        QVERIFY(zip.size() < 64 * 1024);
        auto pkg = Package::openBytes(zip);
        // Opening does not apply the cap; the limit is an argument of readPart and belongs to each
        // read.
        QVERIFY(pkg.ok());
        auto capped = pkg->readPart("bomb.xml", 1024 * 1024);
        QVERIFY(!capped.ok());
        QCOMPARE(docx::packageErrorOf(capped.error()), PackageError::PartTooLarge);
        // A cap equal to the part's size is enough, and the same package still reads after the
        // refused attempt.
        QCOMPARE(pkg->readPart("bomb.xml", zeros.size())->size(), zeros.size());
    }

    void lyingDeclaredSizeStillCapped() {
        const QByteArray zeros(4 * 1024 * 1024, '\0');
        // The declared 100 bytes are far below the cap of 1 MB, so a reader that checks only the
        // declared size would let the part through. The cap has to hold against the bytes really
        // unpacked.
        auto pkg = Package::openBytes(withDeclaredSize(test::makeZip({{"bomb.xml", zeros}}), 100));
        QVERIFY(pkg.ok());
        auto part = pkg->readPart("bomb.xml", 1024 * 1024);
        // Either the archive is found inconsistent or the cap stops the read; never 4 MB.
        QVERIFY(!part.ok());
        QVERIFY(docx::packageErrorOf(part.error()) == PackageError::PartTooLarge ||
                docx::packageErrorOf(part.error()) == PackageError::BrokenPackage);
    }

    void corruptedPartIsBroken() {
        QByteArray zip = test::makeZip({{"a.xml", QByteArray(20000, 'q') + "end"}});
        // Damage the compressed data of the first entry (it starts after the 30-byte header and name).
        for (int i = 40; i < 60; ++i) zip[i] = char(zip[i] ^ 0x5A);
        auto pkg = Package::openBytes(zip);
        // The headers and the directory are intact, so the damage shows only when the part is
        // unpacked.
        QVERIFY(pkg.ok());
        auto part = pkg->readPart("a.xml");
        QVERIFY(!part.ok());
        QCOMPARE(docx::packageErrorOf(part.error()), PackageError::BrokenPackage);
    }

    void mainDocumentPart_data() {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QString>("expected");  // empty: refused as no Word document
        const QByteArray doc = "<w:document/>";
        QTest::newRow("document") << test::makeZip({{"[Content_Types].xml", types(kDocumentType)},
                                                    {"_rels/.rels", rels("word/document.xml")},
                                                    {"word/document.xml", doc}})
                                  << "word/document.xml";
        // A leading slash means the package root. The expected name has none, because part names
        // are given without it.
        QTest::newRow("absolute target") << test::makeZip({{"[Content_Types].xml", types(kDocumentType)},
                                                           {"_rels/.rels", rels("/word/document.xml")},
                                                           {"word/document.xml", doc}})
                                         << "word/document.xml";
        // The main part is recognised by its content type, and macro-enabled templates count as
        // Word documents as well.
        QTest::newRow("macro-enabled template")
            << test::makeZip({{"[Content_Types].xml", types("application/vnd.ms-word.template.macroEnabledTemplate.main+xml")},
                              {"_rels/.rels", rels("word/document.xml")},
                              {"word/document.xml", doc}})
            << "word/document.xml";
        // The relationship and the part are the same as in the accepted rows, so the content type
        // alone causes the refusal.
        QTest::newRow("spreadsheet")
            << test::makeZip({{"[Content_Types].xml", types("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
                              {"_rels/.rels", rels("word/document.xml")},
                              {"word/document.xml", doc}})
            << "";
        QTest::newRow("no relationships") << test::makeZip({{"[Content_Types].xml", types(kDocumentType)}, {"word/document.xml", doc}}) << "";
        QTest::newRow("no content types") << test::makeZip({{"_rels/.rels", rels("word/document.xml")}, {"word/document.xml", doc}}) << "";
        // Content type and relationship both name the part, but the zip has no such entry.
        QTest::newRow("target missing") << test::makeZip({{"[Content_Types].xml", types(kDocumentType)},
                                                          {"_rels/.rels", rels("word/document.xml")}})
                                        << "";
        QTest::newRow("target climbs out") << test::makeZip({{"[Content_Types].xml", types(kDocumentType)},
                                                             {"_rels/.rels", rels("../../etc/passwd")}})
                                           << "";
        QTest::newRow("any zip") << test::makeZip({{"readme.txt", "hello"}}) << "";
    }

    void mainDocumentPart() {
        QFETCH(QByteArray, zip);
        QFETCH(QString, expected);
        auto pkg = Package::openBytes(zip);
        // Each archive here opens as a package. Whether it is a Word document is decided by the
        // next call.
        QVERIFY(pkg.ok());
        auto main = pkg->mainDocumentPartName();
        if (expected.isEmpty()) {
            QVERIFY(!main.ok());
            QVERIFY(!main.errorMessage().isEmpty());
        } else {
            QVERIFY2(main.ok(), qPrintable(main.errorMessage()));
            QCOMPARE(*main, expected);
        }
    }

    void resolvesRelationshipTargets_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root relative") << "" << "word/document.xml" << "word/document.xml";
        QTest::newRow("part relative") << "word" << "media/image1.png" << "word/media/image1.png";
        QTest::newRow("absolute") << "word" << "/customXml/item1.xml" << "customXml/item1.xml";
        // The .. removes sub from word/sub, and styles.xml is then added to word.
        QTest::newRow("parent") << "word/sub" << "../styles.xml" << "word/styles.xml";
        QTest::newRow("dot") << "word" << "./a.xml" << "word/a.xml";
        // The first .. leaves word for the root and the second would go above it, which gives an
        // empty name.
        QTest::newRow("escapes the package") << "word" << "../../x.xml" << "";
    }

    void resolvesRelationshipTargets() {
        QFETCH(QString, folder);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QCOMPARE(docx::resolvePartName(folder, target), expected);
    }
};

QTEST_GUILESS_MAIN(TestDocxPackage)
#include "tst_docx_package.moc"
