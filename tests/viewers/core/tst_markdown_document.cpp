// Reading the Markdown documents of the information dialogs: strict UTF-8, CommonMark without
// extensions, and the missing document told from every other failure.

#include "support/core/temp_workdir.h"
#include "viewers/core/markdown_document.h"

#include <QDir>
#include <QtTest>

using namespace tess;
using namespace tess::test;
using namespace tess::viewers;

// Both tests place something at `SHORTCUTS_DOCUMENT` inside a fresh TempWorkdir and read it by the
// same relative path. `converts()` looks at the HTML of readable documents, `failures()` at the
// kind and the message of the error.
class TestMarkdownDocument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void converts_data() {
        QTest::addColumn<QByteArray>("markdown");
        // Rows list fragments, not the whole output, which leaves details such as line breaks
        // between the tags open.
        QTest::addColumn<QStringList>("present");  // in the HTML
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("heading and list")
            << QByteArray("# Keys\n\n- **Ctrl+S** saves\n- *Ctrl+O* opens\n")
            << QStringList{"<h1>Keys</h1>", "<li><strong>Ctrl+S</strong> saves</li>", "<em>Ctrl+O</em>"}
            << QStringList{};
        QTest::newRow("non-ASCII text") << QByteArray("Licença – 許可 😀\n")
                                        << QStringList{QStringLiteral("<p>Licença – 許可 😀</p>")} << QStringList{};
        // The three bytes EF BB BF decode to U+FEFF. Parsed as text, that character would stand
        // before the `#`, and a heading needs the `#` at the start of its line. The row therefore
        // asks for the heading and for the absence of the character.
        QTest::newRow("byte order mark is no text") << QByteArray("\xEF\xBB\xBF# Title\n")
                                                    << QStringList{"<h1>Title</h1>"} << QStringList{QStringLiteral("\uFEFF")};
        // Besides splitting the blocks correctly, the conversion must let no carriage return
        // through to the HTML.
        QTest::newRow("CR LF line ends") << QByteArray("# A\r\n\r\ntext\r\n") << QStringList{"<h1>A</h1>", "<p>text</p>"}
                                         << QStringList{"\r"};
        // Default options: the extensions of other dialects stay literal text.
        QTest::newRow("no tables") << QByteArray("| a | b |\n|---|---|\n| 1 | 2 |\n") << QStringList{"| a | b |"}
                                   << QStringList{"<table>"};
        QTest::newRow("no strike-through") << QByteArray("~~gone~~\n") << QStringList{"~~gone~~"}
                                           << QStringList{"<del>"};
        QTest::newRow("no bare links") << QByteArray("see www.example.org\n") << QStringList{"see www.example.org"}
                                       << QStringList{"<a "};
        // An empty document is a success, not a missing one. Its HTML may not contain a single
        // tag, hence the bare `<` among the absent fragments.
        QTest::newRow("empty document") << QByteArray("") << QStringList{} << QStringList{"<"};
    }
    void converts() {
        QFETCH(QByteArray, markdown);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TempWorkdir dir;
        dir.writeFile(SHORTCUTS_DOCUMENT, markdown);
        const auto html = readMarkdownDocument(SHORTCUTS_DOCUMENT);
        QVERIFY2(html.ok(), qPrintable(html.errorMessage()));
        // An empty list checks nothing, so rows may leave either side blank. The first mismatch
        // ends the row and prints the whole HTML.
        for (const QString& p : present) QVERIFY2(html->contains(p), qPrintable(*html));
        for (const QString& a : absent) QVERIFY2(!html->contains(a), qPrintable(*html));
    }

    void failures_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");  // a part of the failure's message
        QTest::newRow("no file") << "docs only" << int(DocumentError::Missing) << "No such file";
        // No branch in `failures()` matches "nothing", so even the parent folder is absent. This
        // must count as Missing just like an absent file in an existing folder.
        QTest::newRow("no docs folder") << "nothing" << int(DocumentError::Missing) << "No such file";
        // Something does exist at the path, so this must not be reported as Missing.
        QTest::newRow("a folder at the path") << "folder" << int(DocumentError::Unusable) << "Is a directory";
        // Positions count from 0: `Licen` fills bytes 0 to 4, so the bad byte is at 5. 0xE7 opens
        // a three-byte sequence, but the `a` after it is no continuation byte.
        QTest::newRow("invalid UTF-8") << "latin-1" << int(DocumentError::Unusable)
                                       << "can't decode byte 0xe7 in position 5";
        // ED A0 80 has the shape of a three-byte sequence but would give U+D800, a surrogate,
        // which strict UTF-8 forbids. `ab` takes positions 0 and 1, so the error is at 2.
        QTest::newRow("encoded surrogate") << "surrogate" << int(DocumentError::Unusable) << "position 2";
    }
    void failures() {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TempWorkdir dir;
        if (setup == "docs only") QVERIFY(QDir().mkpath("docs"));
        // Creates a directory under the document's own name, along with its parents.
        if (setup == "folder") QVERIFY(QDir().mkpath(SHORTCUTS_DOCUMENT));
        // The literal is split because a hex escape takes every hex digit that follows: `\xE7a`
        // would be read as one number too large for a char.
        if (setup == "latin-1") dir.writeFile(SHORTCUTS_DOCUMENT, "Licen\xE7" "a\n");
        if (setup == "surrogate") dir.writeFile(SHORTCUTS_DOCUMENT, "ab\xED\xA0\x80\n");
        const auto html = readMarkdownDocument(SHORTCUTS_DOCUMENT);
        QVERIFY(!html.ok());
        // The kind travels through the data table as an int, so both sides are compared as ints.
        QCOMPARE(int(documentErrorOf(html.error())), kind);
        QVERIFY2(html.errorMessage().contains(message), qPrintable(html.errorMessage()));
    }
};

QTEST_GUILESS_MAIN(TestMarkdownDocument)
#include "tst_markdown_document.moc"
