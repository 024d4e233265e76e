/*
 * Packs, unpacks, inspects and names project archives, each test in a temporary folder of its own.
 * The input comes from the exporter, from makeZip, or from libzip directly where a member needs
 * file attributes. Unpacking is judged twice: by the report's written and skipped names, and by
 * what lies on disk. A member that is passed over still leaves the call successful, while a
 * broken, oversized or overfull archive fails as a whole. Most behaviours with several cases are
 * driven by a _data table whose rows feed the test of the same name.
 */
#include "projects/core/project_archive.h"
#include "support/core/temp_workdir.h"
#include "support/core/zip_builder.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <sys/stat.h>
#include <zip.h>

using namespace tess;
using namespace tess::projects;

namespace {

// Names come in archive order, so a caller that compares them sorts first. A file that cannot be
// opened gives an empty list, which then fails the comparison in the test.
QStringList memberNames(const QString& zipPath) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    QStringList out;
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // Anything not deflated gets a suffix, so one string checks both name and compression: the
        // folder entry "sub/" becomes "sub/ (stored)".
        out << QString::fromUtf8(st.name) + (st.comp_method == ZIP_CM_DEFLATE ? "" : " (stored)");
    }
    // Closes the handle without trying to write anything back.
    zip_discard(z);
    return out;
}

// An archive with one symbolic-link member named "link" pointing at "/etc".
QByteArray zipWithSymlink(const QString& path) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    static const char target[] = "/etc";
    // libzip keeps only the pointer and reads the bytes in zip_close, so the buffer must live
    // until then; the last argument 0 says that libzip must not free it. Length 4 leaves out the
    // terminating null.
    zip_source_t* src = zip_source_buffer(z, target, 4, 0);
    const zip_int64_t i = zip_file_add(z, "link", src, 0);
    // The Unix mode sits in the upper 16 bits of the attributes: S_IFLNK | 0777 is 0xA1FF, shifted
    // to 0xA1FF0000. Without it the member would be a regular file containing the text "/etc".
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    zip_source_t* ok = zip_source_buffer(z, "{}", 2, 0);
    zip_file_add(z, "settings.json", ok, 0);
    // The file is written only here, so it has to come before the read below.
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

class TestProjectArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The archive lies inside the folder it packs, so the export has to leave out its own target,
    // both the old file and the one being written.
    void exportHoldsTheFolderButNotItself() {
        test::TempWorkdir wd;
        wd.writeFile("user_projects/Alpha/settings.json", "{}");
        wd.writeFile("user_projects/Alpha/Alpha.db", "db");
        wd.writeFile("user_projects/Alpha/sub/inner.txt", "x");
        wd.writeFile("user_projects/Alpha/Alpha.zip", "old archive");
        const QString zipPath = wd.filePath("user_projects/Alpha/Alpha.zip");
        // The first call replaces a file that is no zip at all, the second a real archive; neither
        // may end up as a member.
        QVERIFY(writeProjectArchive(wd.filePath("user_projects/Alpha"), zipPath).ok());
        QVERIFY(writeProjectArchive(wd.filePath("user_projects/Alpha"), zipPath).ok());  // twice: replaced
        QStringList names = memberNames(zipPath);
        names.sort();
        QCOMPARE(names, (QStringList{"Alpha.db", "settings.json", "sub/ (stored)", "sub/inner.txt"}));
        QCOMPARE(QDir(wd.filePath("user_projects/Alpha")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Alpha.db", "Alpha.zip", "settings.json"}));  // no temporary left
    }

    void roundTrip() {
        test::TempWorkdir wd;
        wd.writeFile("p/settings.json", "{\"a\": 1}");
        // Two folder levels that exist only as part of the member's path, so unpacking has to
        // create them.
        wd.writeFile("p/deep/er/x.bin", QByteArray(100000, 'z'));
        QVERIFY(writeProjectArchive(wd.filePath("p"), wd.filePath("Beta.zip")).ok());
        auto report = unpackArchive(wd.filePath("Beta.zip"), wd.filePath("Beta"));
        QVERIFY2(report.ok(), qPrintable(report.errorMessage()));
        QCOMPARE(wd.readFile("Beta/settings.json"), QByteArray("{\"a\": 1}"));
        QCOMPARE(wd.readFile("Beta/deep/er/x.bin"), QByteArray(100000, 'z'));
    }

    // The last row shows that the filter is wider than climbing: two dots within a plain file name
    // are enough for a member to be skipped.
    void memberFilter_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << "settings.json" << true;
        QTest::newRow("nested") << "a/b.txt" << true;
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("absolute") << "/x" << false;
        QTest::newRow("drive") << "C:/x" << false;
        QTest::newRow("climb") << "a/../../x" << false;
        QTest::newRow("backslash") << "\\x" << false;
        QTest::newRow("dots inside") << "a..b.txt" << false;
    }
    void memberFilter() {
        QFETCH(QString, name);
        QFETCH(bool, written);
        test::TempWorkdir wd;
        // The archive sits one level down so that a climbing member would still land in the
        // temporary folder: "../x" and "a/../../x" from "in/a" both lead to "in/x".
        wd.writeFile("in/a.zip", test::makeZip({{name, "data"}}));
        auto report = unpackArchive(wd.filePath("in/a.zip"), wd.filePath("in/a"));
        // A skipped member is reported, not treated as an error of the archive.
        QVERIFY(report.ok());
        QCOMPARE(report->written.contains(name), written);
        QCOMPARE(report->skipped.contains(name), !written);
        if (!written) {
            QVERIFY(!QFileInfo::exists(wd.filePath("in/a")));  // nothing needed the folder
            QVERIFY(!QFileInfo::exists(wd.filePath("x")) && !QFileInfo::exists(wd.filePath("in/x")));
        }
    }

    void symlinkMembersAndLinksOnDiskAreNotFollowed() {
        test::TempWorkdir wd;
        zipWithSymlink(wd.filePath("s.zip"));
        auto report = unpackArchive(wd.filePath("s.zip"), wd.filePath("s"));
        QVERIFY(report.ok());
        QCOMPARE(report->skipped, QStringList{"link"});
        QVERIFY(!QFileInfo(wd.filePath("s/link")).exists());
        // A link already in the unpack folder does not carry a member out of it.
        QDir().mkpath(wd.filePath("t"));
        QDir().mkpath(wd.filePath("outside"));
        // The link must exist before unpacking: "out/evil.txt" has a harmless name, and only the
        // state of the disk shows that it would end up in "outside".
        QVERIFY(QFile::link(wd.filePath("outside"), wd.filePath("t/out")));
        wd.writeFile("t.zip", test::makeZip({{"out/evil.txt", "x"}, {"settings.json", "{}"}}));
        report = unpackArchive(wd.filePath("t.zip"), wd.filePath("t"));
        QVERIFY(report.ok());
        // The rest of the archive is still processed; only the member behind the link is passed
        // over.
        QCOMPARE(report->skipped, QStringList{"out/evil.txt"});
        QVERIFY(!QFileInfo::exists(wd.filePath("outside/evil.txt")));
    }

    void oversizedArchiveIsRefusedBeforeWriting() {
        test::TempWorkdir wd;
        // The members declare 2 + 200000 bytes against the cap of 100000 passed below. The first
        // member alone would fit, so a missing folder proves that the sum is checked before
        // anything is written.
        wd.writeFile("big.zip", test::makeZip({{"settings.json", "{}"}, {"big.bin", QByteArray(200000, 0)}}));
        auto report = unpackArchive(wd.filePath("big.zip"), wd.filePath("big"), 100000);
        QVERIFY(!report.ok());
        QVERIFY(!QFileInfo::exists(wd.filePath("big")));
    }

    // Sizes in the archive are claims: a member is cut off at its declared size and one that
    // yields more refuses the archive, whatever the total cap would allow.
    void membersStopAtTheirDeclaredSize_data() {
        QTest::addColumn<quint32>("declared");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("true size") << quint32(100000) << true;
        QTest::newRow("declares less") << quint32(10) << false;
        QTest::newRow("declares nothing") << quint32(0) << false;
        // One byte too many is refused as well: the data ends at 100000 while 100001 were
        // promised, so the size must match exactly.
        QTest::newRow("declares more") << quint32(100001) << false;
    }
    void membersStopAtTheirDeclaredSize() {
        QFETCH(quint32, declared);
        QFETCH(bool, accepted);
        test::TempWorkdir wd;
        const QByteArray zip = test::makeZip({{"settings.json", "{}"}, {"big.bin", QByteArray(100000, 'a')}});
        // Only the size stated for big.bin changes; its data still unpacks to 100000 bytes, far
        // below the default cap, so a refusal can come only from the mismatch.
        wd.writeFile("lies.zip", test::withDeclaredSize(zip, "big.bin", declared));
        auto report = unpackArchive(wd.filePath("lies.zip"), wd.filePath("out"));
        QCOMPARE(report.ok(), accepted);
        // A refused archive may leave part of the member behind, but no more than it declared.
        // QFileInfo gives size 0 for a missing file, so the check also holds when nothing was
        // written.
        if (accepted) QCOMPARE(QFileInfo(wd.filePath("out/big.bin")).size(), 100000);
        else QVERIFY(QFileInfo(wd.filePath("out/big.bin")).size() <= qint64(declared));
    }

    void capsOnSizeAndCount() {
        QCOMPARE(DEFAULT_UNPACK_CAP, qint64(1) << 30);
        test::TempWorkdir wd;
        test::ZipEntries many;
        // The loop includes the limit itself and so makes one member too many. They are empty,
        // which rules out the size cap as the cause of the refusal.
        for (int i = 0; i <= MAX_ARCHIVE_MEMBERS; ++i) many.append({QStringLiteral("f%1").arg(i), QByteArray()});
        wd.writeFile("many.zip", test::makeZip(many));
        QVERIFY(!unpackArchive(wd.filePath("many.zip"), wd.filePath("many")).ok());
        QVERIFY(!inspectProjectArchive(wd.filePath("many.zip")).ok());
        QVERIFY(!QFileInfo::exists(wd.filePath("many")));
    }

    // A project is recognised by settings.json at the root or directly in the single top folder;
    // "top" is that folder with its slash, or empty for the root. Only databases beside
    // settings.json count towards "two": "old/B.db" and "A.db-journal" do not, while "B.DB" does
    // despite its capitals.
    void layoutOfAProjectArchive_data() {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("top");  // "-": no project; "two": refused for two databases
        QTest::newRow("at the root") << QStringList{"settings.json", "A.db", "sub/x"} << "";
        QTest::newRow("single top folder") << QStringList{"A/", "A/settings.json", "A/A.db"} << "A/";
        QTest::newRow("top folder without details") << QStringList{"A/A.db", "A/sub/settings.json"} << "-";
        QTest::newRow("two top folders") << QStringList{"A/settings.json", "B/x"} << "-";
        QTest::newRow("a root file beside the folder") << QStringList{"A/settings.json", "readme"} << "-";
        QTest::newRow("details as a folder") << QStringList{"settings.json/"} << "-";
        QTest::newRow("details passed over") << QStringList{"../settings.json"} << "-";
        QTest::newRow("no members") << QStringList{} << "-";
        QTest::newRow("a journal beside the database") << QStringList{"settings.json", "A.db", "A.db-journal"} << "";
        QTest::newRow("a database further down") << QStringList{"settings.json", "A.db", "old/B.db"} << "";
        QTest::newRow("two databases") << QStringList{"settings.json", "A.db", "B.DB"} << "two";
        QTest::newRow("two databases in the top folder") << QStringList{"A/settings.json", "A/A.db", "A/B.db"} << "two";
    }
    void layoutOfAProjectArchive() {
        QFETCH(QStringList, members);
        QFETCH(QString, top);
        test::TempWorkdir wd;
        test::ZipEntries entries;
        // A name ending in a slash stands for a folder and gets no data.
        for (const QString& m : members) entries.append({m, m.endsWith(u'/') ? QByteArray() : QByteArray("{}")});
        // libzip writes no archive without members: an end record alone is one.
        const QByteArray empty = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        wd.writeFile("p.zip", entries.isEmpty() ? empty : test::makeZip(entries));
        // Compared again after the call: inspecting must not unpack anything beside the archive.
        const QStringList before = QDir(wd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        auto layout = inspectProjectArchive(wd.filePath("p.zip"));
        QCOMPARE(QDir(wd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), before);
        if (top == u"two") {
            QCOMPARE(layout.errorMessage(), QStringLiteral("The archive holds more than one project database."));
            return;
        }
        QVERIFY2(layout.ok(), qPrintable(layout.errorMessage()));
        // An archive without a project is no error: the result is ok but holds no layout. That
        // keeps "-" apart from "two", which is an error with a message.
        QCOMPARE(layout->has_value(), top != u"-");
        if (top != u"-") QCOMPARE((*layout)->top, top);
    }

    // The extension goes first and the rest is judged: "..zip" leaves ".", "...zip" leaves ".."
    // and "a..zip" leaves "a.", all refused.
    void folderNameFromTheArchiveName_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");  // empty: refused
        QTest::newRow("plain") << "Alpha.zip" << "Alpha";
        QTest::newRow("renamed copy") << "Alpha (1).zip" << "Alpha (1)";
        QTest::newRow("capital extension") << "Beta.ZIP" << "Beta";
        QTest::newRow("no extension") << "Gamma" << "Gamma";
        QTest::newRow("extension only") << ".zip" << "";
        QTest::newRow("dot") << "..zip" << "";
        QTest::newRow("dot dot") << "...zip" << "";
        QTest::newRow("trailing dot") << "a..zip" << "";
        QTest::newRow("reserved device name") << "CON.zip" << "";
        QTest::newRow("staging prefix") << ".import-mine.zip" << "";
    }
    void folderNameFromTheArchiveName() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        // A refusal turns into a null string, which compares equal to the empty name in the table.
        // The leading path must not show up in the result.
        QCOMPARE(importFolderName(QStringLiteral("/some/where/") + file).value_or(QString()), name);
    }

    void notAZipIsAnError() {
        test::TempWorkdir wd;
        wd.writeFile("bad.zip", "not a zip");
        QVERIFY(!unpackArchive(wd.filePath("bad.zip"), wd.filePath("bad")).ok());
        // The target folder is not created for an archive that cannot be opened.
        QVERIFY(!QFileInfo::exists(wd.filePath("bad")));
    }
};

QTEST_GUILESS_MAIN(TestProjectArchive)
#include "tst_project_archive.moc"
