// The grammar page's text saved as a Word document and read back by the program's own reader and
// by LibreOffice: paragraphs, kept spaces, text outside the BMP, refused characters, atomic writes.

#include "grammar/core/grammar_docx.h"
#include "importers/core/docx_reader.h"

#include "support/core/prerequisites.h"
#include "support/core/office_convert.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace tess;

namespace {

// Splits at the line breaks into four paragraphs: one with two spaces at each end, an empty one,
// one holding a surrogate pair and a tab, and one in Japanese. Trimming, skipping blank lines or
// breaking the pair would each show up as a difference.
const QString kText = QStringLiteral("  He go to school.  \n\nZweite Zeile 😀 mit\tTab\n日本語");

QTextDocument* documentWithColours(QObject* parent) {
    auto* doc = new QTextDocument(parent);
    doc->setPlainText(kText);
    QTextCursor c(doc);
    // The two leading spaces count, so "go" sits at positions 5 and 6 and the selection ends at 7.
    c.setPosition(5);
    c.setPosition(7, QTextCursor::KeepAnchor);  // "go" coloured: the block splits into three fragments
    QTextCharFormat red;
    red.setForeground(QColor(0xDE, 0x52, 0x46));
    c.setCharFormat(red);
    return doc;
}

QStringList readBack(const QString& path) {
    auto handler = importers::DocxHandler::open(path, {}, 0);
    // QVERIFY returns without a value, so it cannot be used in a function that returns a list; a
    // file that will not open ends the program here.
    if (!handler) qFatal("%s", qPrintable(handler.errorMessage()));
    return handler->read_file();
}

}  // namespace

class TestGrammarDocx : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paragraphsAndRuns() {
        QTextDocument* doc = documentWithColours(this);
        const auto paragraphs = grammar::documentParagraphs(*doc);
        QCOMPARE(paragraphs.size(), 4);
        QCOMPARE(paragraphs[0].runs.size(), 3);  // runs break where the colour begins and ends
        // The colour only splits the text into "  He ", "go" and " to school.  "; no run carries
        // properties, so the marking stays out of the paragraphs.
        for (const auto& run : paragraphs[0].runs) QVERIFY(!run.properties);
        // A blank line stays as a paragraph with no runs, which is why the count above is four and
        // not three.
        QVERIFY(paragraphs[1].runs.isEmpty());
    }

    void readBackByOurReader() {
        test::TempWorkdir dir;
        QTextDocument* doc = documentWithColours(this);
        const QString path = dir.filePath(QStringLiteral("checked.docx"));
        QVERIFY(grammar::saveDocumentAsDocx(*doc, path).ok());
        // No run properties, so no formatting tags: the text comes back exactly, spaces included.
        QCOMPARE(readBack(path), kText.split(QLatin1Char('\n')));

        // Saved over the previous file. A document without text still has one block, so one empty
        // paragraph comes back and not an empty list.
        QTextDocument empty;
        QVERIFY(grammar::saveDocumentAsDocx(empty, path).ok());
        QCOMPARE(readBack(path), QStringList{QString()});
    }

    void readBackByLibreOffice() {
        if (test::officeProgram().isEmpty()) TESS_SKIP("LibreOffice is not installed");
        test::TempWorkdir dir;
        QTextDocument* doc = documentWithColours(this);
        const QString path = dir.filePath(QStringLiteral("checked.docx"));
        QVERIFY(grammar::saveDocumentAsDocx(*doc, path).ok());
        auto txt = test::convertWithOffice(path, QStringLiteral("txt:Text (encoded):UTF8"), dir.filePath(QStringLiteral("out")));
        QVERIFY2(txt.ok(), qPrintable(txt.errorMessage()));
        QFile f(*txt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString got = QString::fromUtf8(f.readAll());
        // A byte order mark or Windows line ends come from the conversion, not from the text, and
        // would break the exact comparison below.
        if (got.startsWith(QChar(0xFEFF))) got.remove(0, 1);
        got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(got.trimmed().isEmpty(), false);
        // Only the first four lines are compared, since a line end after the last paragraph makes
        // split() return an extra empty item.
        QCOMPARE(got.split(QLatin1Char('\n')).mid(0, 4), kText.split(QLatin1Char('\n')));
    }

    void refusedCharacterKeepsTheOldFile() {
        test::TempWorkdir dir;
        const QString path = dir.filePath(QStringLiteral("checked.docx"));
        QTextDocument good(QStringLiteral("fine"));
        QVERIFY(grammar::saveDocumentAsDocx(good, path).ok());
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();
        before.close();

        // XML 1.0 does not allow U+0007, so this text cannot go into the document and the save
        // must report an error.
        QTextDocument bad(QStringLiteral("bell ") + QChar(0x0007) + QStringLiteral(" here"));
        const Status s = grammar::saveDocumentAsDocx(bad, path);
        QVERIFY(!s.ok());
        QVERIFY(!s.errorMessage().isEmpty());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), old);

        // The same document saved without trouble above, so the failure here comes from the folder
        // that does not exist.
        QVERIFY(!grammar::saveDocumentAsDocx(good, dir.filePath(QStringLiteral("missing/folder/x.docx"))).ok());
    }
};

TESS_TEST_MAIN(TestGrammarDocx)
#include "tst_grammar_docx.moc"
