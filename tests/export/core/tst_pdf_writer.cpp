#include "export/core/pdf_writer.h"

#include "support/core/prerequisites.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

namespace {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
};
struct Page {
    double width = 0, height = 0;
    QList<Word> words;
};

bool havePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QByteArray runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) qFatal("%s failed", qPrintable(program));
    return p.readAllStandardOutput();
}

QString writeTemp(const QByteArray& pdf) {
    static int n = 0;
    const QString path = QDir::current().filePath(QStringLiteral("check%1.pdf").arg(++n));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write");
    f.write(pdf);
    return path;
}

// Every word of every page with its box in points, top-down, as poppler sees it.
QList<Page> pagesOf(const QByteArray& pdf) {
    const QByteArray html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), writeTemp(pdf), QStringLiteral("-")});
    QList<Page> pages;
    QXmlStreamReader r(html);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = r.attributes();
        if (r.name() == u"page") {
            pages.append(Page{a.value(QStringLiteral("width")).toDouble(), a.value(QStringLiteral("height")).toDouble(), {}});
        } else if (r.name() == u"word") {
            Word w{QString(), a.value(QStringLiteral("xMin")).toDouble(), a.value(QStringLiteral("yMin")).toDouble(),
                   a.value(QStringLiteral("xMax")).toDouble(), a.value(QStringLiteral("yMax")).toDouble()};
            w.text = r.readElementText();
            pages.last().words.append(w);
        }
    }
    return pages;
}

QString pageText(const QByteArray& pdf, int page) {
    const QString path = writeTemp(pdf);
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                                     QString::number(page), QStringLiteral("-raw"), path,
                                                                     QStringLiteral("-")}));
}

// Poppler marks right-to-left words with embedding controls; spacing and those marks aside, a line
// must come back as printed.
QString withoutSpacing(const QString& line) {
    QString out;
    for (const QChar c : line)
        if (!c.isSpace() && !(c.unicode() >= 0x202A && c.unicode() <= 0x202E)) out += c;
    return out;
}

// Dark pixels in the band of the first line of page 1 (baseline 82 points down), rendered in grey
// at two pixels to the point.
int inkInFirstLine(const QByteArray& pdf) {
    QStringList args{"-gray", "-r", "144", "-f", "1", "-l", "1", "-x", "60", "-y", "140", "-W", "1000", "-H", "32"};
    const QByteArray pgm = runTool(QStringLiteral("pdftoppm"), args << writeTemp(pdf));
    // A short header ("P5", the size, 255) and then one byte a pixel.
    const QByteArray pixels = pgm.right(1000 * 32);
    int dark = 0;
    for (const char p : pixels) dark += uchar(p) < 160;
    return dark;
}

struct Opened {
    QPDF pdf;
    explicit Opened(const QByteArray& bytes) : data(bytes) {
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("test", data.constData(), size_t(data.size()));
    }
    QByteArray data;
};

QMap<QString, QString> infoOf(const QByteArray& bytes) {
    Opened o(bytes);
    QMap<QString, QString> out;
    QPDFObjectHandle info = o.pdf.getTrailer().getKey("/Info");
    for (const std::string& key : info.getKeys())
        out.insert(QString::fromStdString(key), QString::fromStdString(info.getKey(key).getUTF8Value()));
    return out;
}

int pageCount(const QByteArray& bytes) {
    Opened o(bytes);
    return int(QPDFPageDocumentHelper(o.pdf).getAllPages().size());
}

QList<ExportRow> rowsOf(const QStringList& targets) {
    QList<ExportRow> rows;
    for (const QString& t : targets) rows.append(ExportRow{QStringLiteral("source"), t});
    return rows;
}

QStringList lines(int count, const QString& pattern) {
    QStringList out;
    for (int i = 0; i < count; ++i) out << pattern.arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

}  // namespace

class TestPdfWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleaning_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("printed");
        QTest::newRow("tags") << "<-1->bold<-1-> text" << "bold text";
        QTest::newRow("term") << QStringLiteral("\u02F9term\u02FA") << "term";
        QTest::newRow("mark pair across a line feed stays") << QStringLiteral("\u02F9a\nb\u02FA") << QStringLiteral("\u02F9a\nb\u02FA");
        QTest::newRow("markup characters kept") << "a < b & c" << "a < b & c";
        QTest::newRow("tag made by unwrapping stays") << QStringLiteral("<-\u02F91\u02FA->") << "<-1->";
        QTest::newRow("Unicode digits") << QStringLiteral("<-\u0663->x") << "x";
    }

    void cleaning() {
        QFETCH(QString, target);
        QFETCH(QString, printed);
        QCOMPARE(cleanPdfText(target), printed);
    }

    void promptAnswers() {
        QCOMPARE(pdfPromptAnswer(true, QStringLiteral("  My title ")), QStringLiteral("  My title "));
        QCOMPARE(pdfPromptAnswer(true, QStringLiteral("   ")), QStringLiteral("   "));
        QCOMPARE(pdfPromptAnswer(false, QStringLiteral("typed")), QString());
    }

    void informationEntries_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("subject");
        QTest::newRow("three cancelled prompts") << "" << "" << "";
        QTest::newRow("answers with blanks") << "  Title " << "Ann" << " s";
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u00C9t\u00E9 \u4E2D\u6587 \U0001F600") << QStringLiteral("\u0410\u043D\u043D\u0430") << "(paren) \\";
    }

    void informationEntries() {
        QFETCH(QString, title);
        QFETCH(QString, author);
        QFETCH(QString, subject);
        auto pdf = pdfBytes(rowsOf({QStringLiteral("Hello")}), PdfInfo{title, author, subject});
        QVERIFY2(pdf.ok(), qPrintable(pdf.errorMessage()));
        const QMap<QString, QString> expected{{"/Title", title}, {"/Author", author}, {"/Subject", subject},
                                              {"/Creator", "Tessaroven"}, {"/Producer", "qpdf"}};
        QCOMPARE(infoOf(*pdf), expected);
        // The layout stage's own metadata stream does not come along either.
        Opened o(*pdf);
        QVERIFY(!o.pdf.getRoot().hasKey("/Metadata"));
    }

    void informationAsReadersSeeIt() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        auto pdf = pdfBytes(rowsOf({QStringLiteral("Hello")}), PdfInfo{QStringLiteral("My Title"), QStringLiteral("Ann"), QStringLiteral("Subj")});
        QVERIFY(pdf.ok());
        const QString info = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), {writeTemp(*pdf)}));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Title: +My Title$"), QRegularExpression::MultilineOption)));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Author: +Ann$"), QRegularExpression::MultilineOption)));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Subject: +Subj$"), QRegularExpression::MultilineOption)));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Creator: +Tessaroven$"), QRegularExpression::MultilineOption)));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Producer: +qpdf$"), QRegularExpression::MultilineOption)));
        QVERIFY(!info.contains(QStringLiteral("CreationDate")));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("^Page size: +612 x 792 pts \\(letter\\)$"), QRegularExpression::MultilineOption)));
    }

    void pageFlow() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        // One line and one gap each: 25 points a paragraph, 648 points a page. The 26th line
        // ends at 640; its gap does not fit and the page ends.
        const QStringList targets = lines(100, QStringLiteral("Line%1"));
        auto laidOut = layoutPdfPages(targets);
        QVERIFY(laidOut.ok());
        auto pdf = pdfBytes(rowsOf(targets), PdfInfo{});
        QVERIFY(pdf.ok());
        QCOMPARE(pageCount(*pdf), 4);
        QCOMPARE(pageCount(laidOut->bytes), 4);

        const QList<Page> pages = pagesOf(*pdf);
        QCOMPARE(pages.size(), 4);
        const QList<int> perPage{26, 26, 26, 22};
        int next = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const Page& page = pages[p];
            QCOMPARE(page.width, 612.0);
            QCOMPARE(page.height, 792.0);
            QCOMPARE(page.words.size(), perPage[p]);
            for (int i = 0; i < page.words.size(); ++i) {
                const Word& w = page.words[i];
                QCOMPARE(w.text, targets[next++]);
                QVERIFY2(qAbs(w.xMin - 36) < 0.01, qPrintable(QString::number(w.xMin)));
                // Text sits inside the margins, each paragraph 25 points below the one before.
                QVERIFY(w.yMin >= 72 - 0.01);
                QVERIFY(w.yMax <= 792 - 72 + 0.01);
                if (i > 0) QVERIFY2(qAbs(w.yMin - page.words[i - 1].yMin - 25) < 0.01, qPrintable(QString::number(w.yMin)));
            }
            // Every page starts at the same height: first baseline 10 points below the top margin.
            QVERIFY2(qAbs(page.words.first().yMin - pages.first().words.first().yMin) < 0.01, "page top");
        }
        QCOMPARE(next, 100);
        for (int p = 1; p <= 4; ++p) QCOMPARE(pageText(*pdf, p), pageText(laidOut->bytes, p));  // same pages, same order
    }

    void wrappingAndLeading() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        QStringList words;
        for (int i = 0; i < 400; ++i) words << QStringLiteral("word%1").arg(i);
        auto pdf = pdfBytes(rowsOf({words.join(QLatin1Char(' ')), QStringLiteral("after\nbreak")}), PdfInfo{});
        QVERIFY(pdf.ok());
        const QList<Page> pages = pagesOf(*pdf);
        QList<double> lineTops;
        QStringList seen;
        for (const Word& w : pages.value(0).words) {
            QVERIFY2(w.xMax <= 576 + 0.01, qPrintable(w.text));
            QVERIFY(w.xMin >= 36 - 0.01);
            if (lineTops.isEmpty() || qAbs(lineTops.last() - w.yMin) > 0.01) lineTops << w.yMin;
            seen << w.text;
        }
        QCOMPARE(seen.mid(0, 400), words);
        QVERIFY(lineTops.size() > 10);
        // 15 points from line to line inside a paragraph, 25 to the next paragraph.
        for (int i = 1; i < lineTops.size() - 2; ++i) QVERIFY(qAbs(lineTops[i] - lineTops[i - 1] - 15) < 0.01);
        QVERIFY(qAbs(lineTops[lineTops.size() - 2] - lineTops[lineTops.size() - 3] - 25) < 0.01);
        QCOMPARE(seen.mid(400), (QStringList{"after", "break"}));
        QVERIFY(qAbs(lineTops.last() - lineTops[lineTops.size() - 2] - 15) < 0.01);  // a line feed breaks the line
    }

    void longParagraphContinuesOnTheNextPage() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        // 35 one-line paragraphs: 26 fill the first page, 9 take 225 points of the second; 28
        // lines of a 30-line paragraph fit below them and the last 2 go to the third page.
        QStringList targets = lines(35, QStringLiteral("P%1"));
        targets << lines(30, QStringLiteral("L%1")).join(QLatin1Char('\n'));
        auto pdf = pdfBytes(rowsOf(targets), PdfInfo{});
        QVERIFY(pdf.ok());
        const QList<Page> pages = pagesOf(*pdf);
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages[2].words.size(), 2);
        QCOMPARE(pages[2].words[0].text, QStringLiteral("L028"));
        QVERIFY(qAbs(pages[2].words[0].yMin - pages[0].words[0].yMin) < 0.01);
    }

    void helveticaMetricsForLatin() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        auto pdf = pdfBytes(rowsOf({QStringLiteral("Hello")}), PdfInfo{});
        QVERIFY(pdf.ok());
        const Word w = pagesOf(*pdf).value(0).words.value(0);
        // Helvetica advance widths: H 722, e 556, l 222, l 222, o 556 per 1000 units at 10 points.
        QVERIFY2(qAbs((w.xMax - w.xMin) - 22.78) < 0.02, qPrintable(QString::number(w.xMax - w.xMin)));
    }

    void otherScriptsPrintWithAFallbackFace() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        const QString georgian = QStringLiteral("\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8");
        const QString armenian = QStringLiteral("\u0540\u0561\u0575\u0565\u0580\u0565\u0576");
        auto pdf = pdfBytes(rowsOf({QStringLiteral("Latin ") + georgian, armenian}), PdfInfo{});
        QVERIFY2(pdf.ok(), qPrintable(pdf.errorMessage()));
        QCOMPARE(pageText(*pdf, 1).trimmed().split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Latin ") + georgian, armenian}));
        if (!QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty()) {
            const QByteArray fonts = runTool(QStringLiteral("pdffonts"), {writeTemp(*pdf)});
            QVERIFY2(fonts.contains("LiberationSans"), fonts.constData());
            QVERIFY2(fonts.contains("DejaVuSans"), fonts.constData());
        }
    }

    // The Noto faces come with the program's dependencies, so the scripts DejaVu lacks print too.
    void scriptsOfTheNotoFacesPrint_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("\u4E2D\u6587\u7FFB\u8BD1");
        QTest::newRow("Japanese") << QStringLiteral("\u65E5\u672C\u8A9E\u306E\u6587");
        QTest::newRow("Thai") << QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22");
        QTest::newRow("Devanagari") << QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940");
    }

    void scriptsOfTheNotoFacesPrint() {
        QFETCH(QString, text);
        test::TempWorkdir wd;
        auto pdf = pdfBytes(rowsOf({text}), PdfInfo{});
        QVERIFY2(pdf.ok(), qPrintable(pdf.errorMessage()));
        // The face is what is checked here; the text layer has a test of its own.
        if (!QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty()) {
            const QByteArray fonts = runTool(QStringLiteral("pdffonts"), {writeTemp(*pdf)});
            QVERIFY2(fonts.contains("Noto"), fonts.constData());
        }
    }

    void textThatIsNotUnicodeFails() {
        test::TempWorkdir wd;
        test::LogCapture log;
        wd.writeFile(QStringLiteral("out.pdf"), "earlier");
        const auto s = savePdf(QStringLiteral("out.pdf"), rowsOf({QStringLiteral("fine"), QStringLiteral("broken ") + QChar(0xD800)}), PdfInfo{});
        QVERIFY(!s.ok());
        QVERIFY2(s.errorMessage().contains(QStringLiteral("U+D800")), qPrintable(s.errorMessage()));
        QCOMPARE(wd.readFile(QStringLiteral("out.pdf")), QByteArray("earlier"));
        QVERIFY(log.messages().isEmpty());
    }

    // Copying or searching in a viewer must give back the text: every line comes back from the
    // text layer, apart from white space.
    void textLayerGivesTheTextBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin with ligature pairs") << QStringLiteral("Office affinity: fluffy waffles, na\u00EFve caf\u00E9");
        QTest::newRow("Greek") << QStringLiteral("\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u03BA\u03B5\u03AF\u03BC\u03B5\u03BD\u03BF");
        QTest::newRow("Cyrillic") << QStringLiteral("\u0420\u0443\u0441\u0441\u043A\u0438\u0439 \u0442\u0435\u043A\u0441\u0442");
        // 文 shares its glyph with the Kangxi radical U+2F42, and the radical is printed too.
        QTest::newRow("Chinese") << QStringLiteral("\u7E41\u9AD4\u4E2D\u6587\u6E2C\u8A66 \u6587 \u2F42");
        QTest::newRow("Japanese") << QStringLiteral("\u65E5\u672C\u8A9E\u306E\u6587\u3067\u3059");
        QTest::newRow("Korean") << QStringLiteral("\uD55C\uAD6D\uC5B4 \uBB38\uC7A5");
        QTest::newRow("Arabic") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
        QTest::newRow("Hebrew") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
        QTest::newRow("Devanagari conjuncts") << QStringLiteral("\u0939\u093F\u0928\u094D\u0926\u0940 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F");
        QTest::newRow("Thai") << QStringLiteral("\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E19\u0E49\u0E33");
        QTest::newRow("emoji beyond the BMP") << QStringLiteral("smile \U0001F600 thumbs \U0001F44D");
        QTest::newRow("mathematical letters beyond the BMP") << QStringLiteral("\U0001D400\U0001D401 \U0001D7D8");
        QTest::newRow("right to left inside Latin") << QStringLiteral("see \u05E2\u05D1\u05E8\u05D9\u05EA and \u0627\u0644\u0639\u0631\u0628\u064A\u0629 here");
    }

    void textLayerGivesTheTextBack() {
        QFETCH(QString, text);
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        auto pdf = pdfDocument(rowsOf({QStringLiteral("first"), text, QStringLiteral("last")}), PdfInfo{});
        QVERIFY2(pdf.ok(), qPrintable(pdf.errorMessage()));
        QCOMPARE(pdf->unprintable, QList<char32_t>{});
        const QStringList extracted = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {writeTemp(pdf->bytes), QStringLiteral("-")}))
                                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList got;
        for (const QString& line : extracted)
            if (const QString l = withoutSpacing(line); !l.isEmpty() && l != u'\f') got << l;
        QCOMPARE(got, (QStringList{QStringLiteral("first"), withoutSpacing(text), QStringLiteral("last")}));
    }

    // A character that no installed outline face has still prints, as a box, and is reported;
    // the rest of the document is unaffected.
    void unprintableCharactersPrintAsBoxes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("unassigned code point") << QStringLiteral("\u0378") << QStringList{"U+0378"};
        QTest::newRow("private use beyond the BMP") << QStringLiteral("\U000F0000\U000F0001\U000F0000") << QStringList{"U+F0000", "U+F0001"};
        QTest::newRow("skin tone") << QStringLiteral("\U0001F44D\U0001F3FD") << QStringList{"U+1F3FD"};
        QTest::newRow("family sequence") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")
                                         << QStringList{"U+1F468", "U+1F469", "U+1F467"};
    }

    void unprintableCharactersPrintAsBoxes() {
        QFETCH(QString, text);
        QFETCH(QStringList, named);
        test::TempWorkdir wd;
        test::LogCapture log;
        auto saved = savePdf(QStringLiteral("out.pdf"), rowsOf({text, QStringLiteral("after")}), PdfInfo{});
        QVERIFY2(saved.ok(), qPrintable(saved.errorMessage()));
        QStringList names;
        for (char32_t c : *saved) names << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        QCOMPARE(names, named);
        QCOMPARE(log.messages(), QStringList{"PDF file saved: out.pdf"});
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        const QByteArray written = wd.readFile(QStringLiteral("out.pdf"));
        QCOMPARE(pagesOf(written).value(0).words.last().text, QStringLiteral("after"));
        // Something is drawn where the characters stand: the first line is not blank.
        const int ink = inkInFirstLine(written);
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    }

    void unprintableNoteNamesTheCharacters() {
        QCOMPARE(unprintableNote({}), QString());
        QCOMPARE(unprintableNote({0x378, 0x1F3FD}),
                 QStringLiteral("\n\nNo installed font can print these characters; they show as boxes: U+0378, U+1F3FD."));
        QList<char32_t> many;
        for (char32_t c = 0xF0000; c < 0xF0000 + 25; ++c) many << c;
        const QString note = unprintableNote(many);
        QVERIFY2(note.endsWith(QStringLiteral("U+F0013, and 5 more.")), qPrintable(note));
    }

    void textPrintedLiterally() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        auto pdf = pdfBytes(rowsOf({QStringLiteral("a < b & c"), QStringLiteral("<-1->bold<-1-> text"), QStringLiteral("\u02F9term\u02FA"),
                                    QStringLiteral("<b>not bold</b> &amp;"), QStringLiteral("ctrl\u0007char\ttab")}),
                            PdfInfo{});
        QVERIFY(pdf.ok());
        QCOMPARE(pageText(*pdf, 1).trimmed().split(QLatin1Char('\n')),
                 (QStringList{"a < b & c", "bold text", "term", "<b>not bold</b> &amp;", "ctrlchar tab"}));
    }

    void emptyTargetsGiveNoText() {
        if (!havePoppler()) TESS_SKIP("poppler-utils are not installed");
        test::TempWorkdir wd;
        auto pdf = pdfBytes(rowsOf({QString(), QString(), QString()}), PdfInfo{});
        QVERIFY(pdf.ok());
        QCOMPARE(pageCount(*pdf), 1);
        QVERIFY(pagesOf(*pdf).value(0).words.isEmpty());
        auto none = pdfBytes({}, PdfInfo{});
        QVERIFY(none.ok());
        QCOMPARE(pageCount(*none), 1);
    }

    void saving() {
        test::TempWorkdir wd;
        test::LogCapture log;
        wd.writeFile(QStringLiteral("out.pdf"), "earlier");
        QVERIFY(savePdf(QString(), rowsOf({QStringLiteral("x")}), PdfInfo{}).ok());
        QVERIFY(!savePdf(QStringLiteral("settings"), rowsOf({QStringLiteral("x")}), PdfInfo{}).ok());
        QVERIFY(!savePdf(QStringLiteral("none/out.pdf"), rowsOf({QStringLiteral("x")}), PdfInfo{}).ok());
        QVERIFY(log.messages().isEmpty());

        QVERIFY(savePdf(QStringLiteral("out.pdf"), rowsOf({QStringLiteral("Hello")}), PdfInfo{QStringLiteral("T"), {}, {}}).ok());
        QCOMPARE(log.messages(), QStringList{"PDF file saved: out.pdf"});
        const QByteArray written = wd.readFile(QStringLiteral("out.pdf"));
        QVERIFY(written.startsWith("%PDF-"));
        QCOMPARE(infoOf(written).value(QStringLiteral("/Title")), QStringLiteral("T"));
    }
};

TESS_TEST_MAIN(TestPdfWriter)
#include "tst_pdf_writer.moc"
