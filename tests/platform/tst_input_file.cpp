/*
 * Checks what readRegularFile takes and what it refuses. A table pairs paths with error codes, and
 * the test body builds the whole set of odd files afresh for each row before reading one of them.
 * The relative names work only if the working folder is the one TempWorkdir fills. The second test
 * covers content, links and the cap itself.
 */
#include "platform/input_file.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

#include <sys/stat.h>

using namespace tess;
using namespace tess::input;

class TestInputFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::newRow("missing") << "missing.txt" << int(InputError::Missing);
        QTest::newRow("dangling link") << "dangling.txt" << int(InputError::Missing);
        QTest::newRow("folder") << "folder.txt" << int(InputError::NotRegular);
        QTest::newRow("link to /dev/zero") << "zero.txt" << int(InputError::NotRegular);
        QTest::newRow("/dev/zero itself") << "/dev/zero" << int(InputError::NotRegular);
        QTest::newRow("FIFO") << "pipe.txt" << int(InputError::NotRegular);
        QTest::newRow("above the cap") << "big.txt" << int(InputError::TooLarge);
    }

    void refusals() {
        QFETCH(QString, path);
        QFETCH(int, error);
        test::TempWorkdir wd;
        QDir().mkdir("folder.txt");
        QVERIFY(QFile::link("/dev/zero", "zero.txt"));
        QVERIFY(QFile::link("nowhere", "dangling.txt"));
        // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did so
        // would hang here instead of failing.
        QCOMPARE(::mkfifo("pipe.txt", 0600), 0);
        wd.writeFile("big.txt", QByteArray(2 * kMiB + 1, 'x'));
        const auto bytes = readRegularFile(path, 2 * kMiB, QStringLiteral("Text files"));
        QVERIFY(!bytes.ok());
        QCOMPARE(bytes.error().code, error);
        QVERIFY(bytes.errorMessage().contains(path));
        // The path is passed as given, so the message quotes the relative name.
        if (error == int(InputError::TooLarge))
            QCOMPARE(bytes.errorMessage(), QStringLiteral("Text files are read up to 2 MB; 'big.txt' is larger"));
    }

    void readsRegularFilesAndLinksToThem() {
        test::TempWorkdir wd;
        wd.writeFile("a.txt", "exactly at the cap");
        QVERIFY(QFile::link("a.txt", "link.txt"));
        // The text is 18 bytes long, so a file as large as the cap is still read.
        QCOMPARE(*readRegularFile("a.txt", 18, QStringLiteral("Text files")), QByteArray("exactly at the cap"));
        QCOMPARE(*readRegularFile("link.txt", 18, QStringLiteral("Text files")), QByteArray("exactly at the cap"));
        wd.writeFile("empty.txt", QByteArray());
        // An empty file is a success with no bytes, not an error.
        QCOMPARE(*readRegularFile("empty.txt", 18, QStringLiteral("Text files")), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestInputFile)
#include "tst_input_file.moc"
