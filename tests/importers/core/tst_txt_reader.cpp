/*
 * Checks that a text file is split into segments at line breaks and that unreadable files are
 * reported. Each test writes or omits doc.txt in a temporary folder and opens it by its bare name.
 * Decoding errors are expected from open() itself, so read_file() is called only on a handler that
 * opened successfully.
 */
#include "importers/core/import_error.h"
#include "importers/core/txt_reader.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::importers;

class TestTxtReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("CR LF lines with an empty one") << QByteArray("first\r\n\r\nsecond\r\n") << QStringList{"first", "", "second"};
        QTest::newRow("one line without end") << QByteArray("only") << QStringList{"only"};
        // No bytes give an empty list, not a list with one empty segment.
        QTest::newRow("zero bytes") << QByteArray() << QStringList{};
        QTest::newRow("final end adds nothing") << QByteArray("a\n") << QStringList{"a"};
        QTest::newRow("empty line after final end") << QByteArray("a\n\n") << QStringList{"a", ""};
        QTest::newRow("CR alone") << QByteArray("a\rb") << QStringList{"a", "b"};
        // The first CR ends a line by itself, and the following CR LF counts as one break, so
        // exactly one empty segment lies between a and b.
        QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        // The literals are split because a hex escape takes in every hex digit that follows:
        // without the gap, the letter b would become part of \x0b.
        QTest::newRow("vertical tab and form feed") << QByteArray("a\x0b" "b\x0c" "c") << QStringList{"a", "b", "c"};
        QTest::newRow("information separators 1C-1E") << QByteArray("a\x1c" "b\x1d" "c\x1e" "d") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("unit separator 1F is text") << QByteArray("a\x1f" "b") << QStringList{"a\x1f" "b"};
        QTest::newRow("NEL, LS and PS") << QByteArray("a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("no trimming") << QByteArray("  keep \t") << QStringList{"  keep \t"};
        QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbfHello\nWorld") << QStringList{"Hello", "World"};
        QTest::newRow("formatting-tag look-alikes stay") << QByteArray("<-1->x<-1->") << QStringList{"<-1->x<-1->"};
    }

    void lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, segments);
        test::TempWorkdir wd;
        wd.writeFile("doc.txt", bytes);
        auto handler = TxtHandler::open("doc.txt");
        QVERIFY2(handler.ok(), qPrintable(handler.errorMessage()));
        QCOMPARE(handler->read_file(), segments);
        // The path is kept as it was passed in, not made absolute.
        QCOMPARE(handler->file_path, QStringLiteral("doc.txt"));
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");  // "bytes", "missing" or "folder"
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // 0xef opens a three-byte sequence, but the v after it is no continuation byte. Position 2
        // counts from zero, after n and a.
        QTest::newRow("code page byte") << "bytes" << QByteArray("na\xefve") << int(ImportErrorKind::Content)
                                        << "'utf-8' codec can't decode byte 0xef in position 2: invalid continuation byte";
        // The length 6 is needed because the text contains zero bytes, at which a plain literal
        // would be cut off.
        QTest::newRow("UTF-16 with mark") << "bytes" << QByteArray("\xff\xfeH\0i\0", 6) << int(ImportErrorKind::Content)
                                          << "'utf-8' codec can't decode byte 0xff in position 0: invalid start byte";
        QTest::newRow("missing file") << "missing" << QByteArray() << int(ImportErrorKind::FileMissing)
                                      << "No such file or directory: 'doc.txt'";
        QTest::newRow("folder") << "folder" << QByteArray() << int(ImportErrorKind::FileUnreadable) << "Is a directory: 'doc.txt'";
    }

    void failures() {
        QFETCH(QString, setup);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, message);
        test::TempWorkdir wd;
        // Only one of the two branches can run; the missing row takes neither, so no doc.txt
        // exists.
        if (setup == "bytes") wd.writeFile("doc.txt", bytes);
        if (setup == "folder") QDir().mkdir("doc.txt");
        auto handler = TxtHandler::open("doc.txt");
        QVERIFY(!handler.ok());
        QCOMPARE(handler.error().code, kind);
        QCOMPARE(handler.errorMessage(), message);
    }
};

// The tests run under a QCoreApplication and need no display. The moc file must be included here
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTxtReader)
#include "tst_txt_reader.moc"
