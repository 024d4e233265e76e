#include "export/core/export_text.h"

#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {
const QString L = QStringLiteral("\u02F9");  // opening term mark
const QString R = QStringLiteral("\u02FA");  // closing term mark
}  // namespace

class TestExportText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tags and mark") << "<-1->Hello<-1-> " + L + "world" + R << "Hello world";
        QTest::newRow("tags go before marks") << "<-" + L + "1" + R + "->" << "<-1->";
        QTest::newRow("unpaired opening mark stays") << L + "a" + R + " " + L + "b" << "a " + L + "b";
        QTest::newRow("stray closing mark stays") << "x" + R + " " + L + "y" + R << "x" + R + " y";
        QTest::newRow("nearest closing mark") << L + "a" + R + "b" + R << "ab" + R;
        QTest::newRow("no pair across a line feed") << L + "a\nb" + R << L + "a\nb" + R;
        QTest::newRow("pair after a line feed") << L + "a\n" + L + "b" + R << L + "a\nb";
        QTest::newRow("pair across CR") << L + "a\rb" + R << "a\rb";
        QTest::newRow("empty pair") << L + R << "";
        QTest::newRow("nested marks") << L + L + "a" + R + R << L + "a" + R;
        QTest::newRow("tag needs digits") << "<-->x<-a->" << "<-->x<-a->";
        QTest::newRow("multi-digit tag") << "a<-1234->b" << "ab";
        QTest::newRow("non-ASCII digits are digits") << QStringLiteral("a<-\u0661\u0662->b") << "ab";
        QTest::newRow("blanks kept") << "  <-3->  x  <-3->  " << "    x    ";
        QTest::newRow("plain text unchanged") << " Plain\ttext \r\n" << " Plain\ttext \r\n";
        QTest::newRow("empty") << "" << "";
    }

    void cleaning() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(cleanExportText(text), expected);
    }

    void fileNameOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows") << "C:\\Work\\manual.xlf" << "manual.xlf";
        QTest::newRow("posix") << "/home/u/R&D.xlf" << "R&D.xlf";
        QTest::newRow("mixed separators") << "C:/a\\b/c.xlf" << "c.xlf";
        QTest::newRow("drive without separator") << "C:manual.xlf" << "manual.xlf";
        QTest::newRow("bare name") << "out.xlf" << "out.xlf";
        QTest::newRow("unc") << "\\\\server\\share\\x.xlf" << "x.xlf";
    }

    void fileNameOnly() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(exporter::fileNameOnly(path), expected);
    }

    void strictUtf8() {
        const QString good = QStringLiteral("a\u00e9\U0001F600");
        QCOMPARE(*toUtf8Strict(good), good.toUtf8());
        for (const QString& bad : {QString(QChar(0xD800)), QStringLiteral("x") + QChar(0xDC00) + QStringLiteral("y"),
                                   QString(QChar(0xDE00)) + QChar(0xD83D)}) {
            const auto r = toUtf8Strict(bad);
            QVERIFY(!r.ok());
            QVERIFY(r.errorMessage().contains(QStringLiteral("U+D")));
        }
    }
};

QTEST_GUILESS_MAIN(TestExportText)
#include "tst_export_text.moc"
