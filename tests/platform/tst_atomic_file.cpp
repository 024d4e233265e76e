/*
 * Checks that writeFileAtomically either replaces a file's whole contents or fails and leaves the
 * earlier contents in place. The failing cases cap the size of files the process may write, which
 * makes the system refuse the data with EFBIG without needing a full disk. Each capped write runs
 * in its own block, and the file is read back after that block.
 */
#include "platform/atomic_file.h"
#include "support/core/file_size_limit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

using namespace tess;
using tess::test::FileSizeLimit;

namespace {

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also fails when
// the file is gone.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void replacesWholeFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QVERIFY(writeFileAtomically(path, "old").ok());
        QVERIFY(writeFileAtomically(path, "new contents").ok());
        QCOMPARE(readAll(path), QByteArray("new contents"));
    }

    // The message a user sees must be the system's own reason, never "Unknown error".
    void deviceRunsOut_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::newRow("short write of a large file") << 4096 << (1 << 20);
        QTest::newRow("small file cut at flush") << 100 << 1000;
        QTest::newRow("no room for a single byte") << 0 << 10;
    }

    void deviceRunsOut() {
        QFETCH(int, limit);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.txt");
        QVERIFY(writeFileAtomically(path, "old").ok());

        // Declared outside the block so that the result outlives the cap.
        Status status;
        {
            const FileSizeLimit cap{rlim_t(limit)};
            QVERIFY(cap.active());
            status = writeFileAtomically(path, QByteArray(size, 'x'));
        }
        QVERIFY(!status.ok());
        QCOMPARE(status.errorMessage(), qt_error_string(EFBIG));
        QCOMPARE(readAll(path), QByteArray("old"));
        // The target must be the sole file listed, so a visible temporary file left beside it
        // fails the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
    }

    void missingFolderIsReported() {
        QTemporaryDir dir;
        const Status status = writeFileAtomically(dir.filePath("no/such/out.txt"), "x");
        QVERIFY(!status.ok());
        QVERIFY(!status.errorMessage().isEmpty());
        QVERIFY(status.errorMessage() != QLatin1String("Unknown error"));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
