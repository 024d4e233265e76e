#include "export/core/html_writer.h"

#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {

const QByteArray kHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\r\n"
    "<html><head><meta charset=\"utf-8\"><title>Title</title></head><body>\r\n";
const QByteArray kFoot = "</body></html>";

QList<ExportRow> rowsOf(const QStringList& targets) {
    QList<ExportRow> rows;
    for (const QString& t : targets) rows.append(ExportRow{QStringLiteral("source"), t});
    return rows;
}

}  // namespace

class TestHtmlWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("line");
        QTest::newRow("capitals") << "INTRODUCTION" << "<h1>INTRODUCTION</h1>";
        QTest::newRow("sentence") << "Hello world" << "<p>Hello world</p>";
        QTest::newRow("empty") << "" << "<p></p>";
        QTest::newRow("blanks") << "   " << "<p></p>";
        QTest::newRow("tab and line feed only") << "\t\n" << "<p></p>";
        QTest::newRow("ideographic space only") << QStringLiteral("\u3000") << "<p></p>";
        QTest::newRow("capitals with digits") << "ISO 9001" << "<h1>ISO 9001</h1>";
        QTest::newRow("sharp s upper-cases to SS") << QStringLiteral("STRA\u00DFE") << QStringLiteral("<p>STRA\u00DFE</p>");
        QTest::newRow("SS") << "STRASSE" << "<h1>STRASSE</h1>";
        QTest::newRow("mixed case German") << QStringLiteral("Stra\u00DFe") << QStringLiteral("<p>Stra\u00DFe</p>");
        QTest::newRow("Greek capitals") << QStringLiteral("\u0391\u0392\u0393") << QStringLiteral("<h1>\u0391\u0392\u0393</h1>");
        QTest::newRow("capitals beside Chinese") << QStringLiteral("ABC \u4E2D\u6587") << QStringLiteral("<h1>ABC \u4E2D\u6587</h1>");
        // Nothing cased, nothing written in capitals: a paragraph.
        QTest::newRow("digits") << "2024" << "<p>2024</p>";
        QTest::newRow("punctuation") << "***" << "<p>***</p>";
        QTest::newRow("Chinese") << QStringLiteral("\u8FD9\u662F\u4E00\u4E2A\u53E5\u5B50\u3002") << QStringLiteral("<p>\u8FD9\u662F\u4E00\u4E2A\u53E5\u5B50\u3002</p>");
        QTest::newRow("Arabic") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627") << QStringLiteral("<p>\u0645\u0631\u062D\u0628\u0627</p>");
        QTest::newRow("circled capitals are cased") << QStringLiteral("\u24B6\u24B7") << QStringLiteral("<h1>\u24B6\u24B7</h1>");
        QTest::newRow("tagged capitals") << "<-1->TITLE<-1->" << "<h1>TITLE</h1>";
        QTest::newRow("term mark") << QStringLiteral("\u02F9Term\u02FA list") << "<p>Term list</p>";
        QTest::newRow("escaping") << "a & b < c" << "<p>a &amp; b &lt; c</p>";
        // Only capitals among the letters: a heading, whatever else the text holds.
        QTest::newRow("capitals around markup characters") << "A & B < C" << "<h1>A &amp; B &lt; C</h1>";
        QTest::newRow("escaping in a heading") << "R&D" << "<h1>R&amp;D</h1>";
        QTest::newRow("greater-than and quotes") << "x > \"y\"" << "<p>x &gt; \"y\"</p>";
        QTest::newRow("entity text escaped again") << "&amp;" << "<p>&amp;amp;</p>";
        QTest::newRow("tag made by unwrapping is removed") << QStringLiteral("<-\u02F91\u02FA->") << "<p></p>";
        QTest::newRow("blanks kept inside") << "  Hi " << "<p>  Hi </p>";
        QTest::newRow("markup that was a tag is kept") << "<-x->" << "<p>&lt;-x-&gt;</p>";
    }

    void lines() {
        QFETCH(QString, target);
        QFETCH(QString, line);
        auto bytes = htmlBytes(rowsOf({target}));
        QVERIFY(bytes.ok());
        QCOMPARE(QString::fromUtf8(*bytes), QString::fromUtf8(kHead + line.toUtf8() + "\r\n" + kFoot));
    }

    void wholeFile() {
        auto bytes = htmlBytes(rowsOf({QStringLiteral("TITLE"), QStringLiteral("one\ntwo"), QString(), QStringLiteral("a\r\nb\rc")}));
        QVERIFY(bytes.ok());
        // A CR LF inside a target stays one line end; a lone CR is kept as it is.
        QCOMPARE(*bytes, kHead + "<h1>TITLE</h1>\r\n<p>one\r\ntwo</p>\r\n<p></p>\r\n<p>a\r\nb\rc</p>\r\n" + kFoot);

        auto empty = htmlBytes({});
        QVERIFY(empty.ok());
        QCOMPARE(*empty, kHead + kFoot);
        QVERIFY(!empty->endsWith('\n'));
        QVERIFY(!empty->startsWith("\xEF\xBB\xBF"));
    }

    void lineCount() {
        QStringList targets;
        for (int i = 0; i < 7; ++i) targets << QStringLiteral("Row %1").arg(i);
        const QByteArray bytes = *htmlBytes(rowsOf(targets));
        QCOMPARE(bytes.split('\n').size(), 7 + 3);
        QCOMPARE(bytes.count("\r\n"), 7 + 2);
    }

    void brokenTextFails() {
        auto bytes = htmlBytes(rowsOf({QStringLiteral("fine"), QStringLiteral("bad") + QChar(0xD800)}));
        QVERIFY(!bytes.ok());
        QVERIFY2(bytes.errorMessage().contains(QStringLiteral("U+D800")), qPrintable(bytes.errorMessage()));
    }

    void saving() {
        test::TempWorkdir wd;
        test::LogCapture log;

        QVERIFY(saveHtml(QString(), rowsOf({QStringLiteral("x")})).ok());
        QVERIFY(log.messages().isEmpty());
        QVERIFY(QDir::current().entryList(QDir::Files).isEmpty());

        QVERIFY(saveHtml(QStringLiteral("page.html"), rowsOf({QStringLiteral("Hello")})).ok());
        QCOMPARE(wd.readFile(QStringLiteral("page.html")), kHead + "<p>Hello</p>\r\n" + kFoot);
        QVERIFY(log.contains(LogLevel::Info, QStringLiteral("HTML file saved: page.html")));

        // A failure leaves the earlier file whole and logs no success.
        log.clear();
        QVERIFY(!saveHtml(QStringLiteral("page.html"), rowsOf({QStringLiteral("x") + QChar(0xDFFF)})).ok());
        QCOMPARE(wd.readFile(QStringLiteral("page.html")), kHead + "<p>Hello</p>\r\n" + kFoot);
        QVERIFY(!saveHtml(QStringLiteral("no/such/folder/page.html"), rowsOf({QStringLiteral("x")})).ok());
        QVERIFY(!saveHtml(QStringLiteral("settings"), rowsOf({QStringLiteral("x")})).ok());
        QVERIFY(log.messages().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHtmlWriter)
#include "tst_html_writer.moc"
