// The aligner page as built, and loading through its two open buttons: what the table shows and
// which boxes the user sees for each kind of file.

#include "aligner_fixture.h"
#include "support/core/log_capture.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace tess;
using namespace tess::test;

// Each slot builds its own AlignerFixture, so the tests can run in any order. The loading tests
// queue the dialog answers first, press the button, and then read back the rows, the labels and
// the recorded boxes. Qt Test runs a slot once for each row of its _data() partner.
class TestAlignerLoading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageAsBuilt();
    void longSegmentsWrap();
    void bilingualLoad_data();
    void bilingualLoad();
    void bilingualCancelChangesNothing();
    void twoFileLoad_data();
    void twoFileLoad();
    void twoFileCancelAsksBothAndChangesNothing();
    void twoFileLoadOfLibreOfficeDocuments();
    void twoFileMismatchKeepsTheTable();
};

void TestAlignerLoading::pageAsBuilt() {
    AlignerFixture f;
    QCOMPARE(f.page->aligner_label->text(), QStringLiteral("Aligner"));
    const QStringList tips{"Open two monolingual files", "Open one bilingual file", "Edit language codes",
                           "Link segments", "Unlink segments", "Add row", "Remove row", "Move line up",
                           "Move line down", "Save as TMX", "Save as TBX", "Save as tab-delimited text"};
    QStringList seen;
    int lastX = -1;
    for (int i = 0; i < f.page->aligner_bar_layout->count(); ++i) {
        auto* b = qobject_cast<QToolButton*>(f.page->aligner_bar_layout->itemAt(i)->widget());
        // A spacer item has no widget and another kind of widget fails the cast. Both come out as
        // null and are skipped, so the list holds tool buttons alone.
        if (!b) continue;
        QCOMPARE(b->statusTip(), b->toolTip());
        QCOMPARE(b->size(), QSize(32, 32));
        // The layout order must also be the order on screen. Starting lastX at -1 lets a first
        // button at x = 0 pass, while buttons that were never laid out and share one position
        // would fail.
        QVERIFY(b->x() > lastX);
        lastX = b->x();
        seen.append(b->toolTip());
    }
    // Comparing whole lists makes a missing, extra or swapped button fail, so a new button needs
    // its tip added at the right place above.
    QCOMPARE(seen, tips);
    QCOMPARE(f.labels(), (QStringList{"Source", "Target"}));
    QCOMPARE(f.model().rowCount(), 0);
    QCOMPARE(f.page->aligner_table->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(f.page->aligner_table->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(!f.page->selected_source_segment && !f.page->selected_target_segment);
    // The columns share the width equally.
    const auto* header = f.page->aligner_table->horizontalHeader();
    // An odd width cannot be halved exactly: 801 pixels split into 401 and 400, hence the
    // tolerance of one pixel.
    QVERIFY(qAbs(header->sectionSize(0) - header->sectionSize(1)) <= 1);
}

void TestAlignerLoading::longSegmentsWrap() {
    AlignerFixture f;
    // 48 characters repeated 8 times give 384, too long for one line of a column.
    const QString longText = QStringLiteral("a long segment that has to wrap inside its cell ").repeated(8);
    f.fill({{QStringLiteral("short"), QStringLiteral("kurz")}, {longText, QStringLiteral("lang")}});
    AlignerTableView* view = f.page->aligner_table;
    // Row heights may settle only once events are processed, so the check is polled. The short row
    // serves as the measure, which keeps the test independent of fonts and pixel sizes.
    QTRY_VERIFY(view->rowHeight(1) > 2 * view->rowHeight(0));
    // Rows scrolled into view are measured when they arrive.
    QList<std::pair<QString, QString>> many(500, {QStringLiteral("x"), QStringLiteral("y")});
    // Row 450 of 500 lies far below the visible part, so it stays out of view until the test
    // scrolls there.
    many[450].first = longText;
    f.fill(many);
    // Without this wait the equal heights checked next could just mean that no layout had happened
    // yet.
    QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);  // laid out
    // The long row still has its short neighbour's height here, because it has not been in view.
    QCOMPARE(view->rowHeight(450), view->rowHeight(449));
    view->scrollTo(f.model().index(450, 0));
    QTRY_VERIFY(view->rowHeight(450) > 2 * view->rowHeight(449));
}

// Each entry of "rows" is one table row written as source|target. The strings in "boxes" are only
// the beginnings of the expected texts, which leaves the detail after a colon free to vary.
void TestAlignerLoading::bilingualLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("boxes");

    // This must match the row that bilingualLoad() puts in the table before pressing the button: a
    // failed load is expected to leave that row in place.
    const QStringList before{"old|OLD"};
    const QStringList defaults{"Source", "Target"};
    const QString emptyBox = QStringLiteral("Warning: The file is empty or could not be read.");
    // The entity is decoded and the empty segment still makes a row, giving "a & b|". The language
    // code keeps its letter case, while an empty code falls back to the default label "Target".
    QTest::newRow("tmx") << "m.tmx"
                         << QByteArray("<tmx version=\"1.4\"><body><tu><tuv xml:lang=\"EN-us\"><seg>a &amp; b</seg></tuv>"
                                       "<tuv xml:lang=\"\"><seg/></tuv></tu></body></tmx>")
                         << QStringList{"a & b|"} << QStringList{"EN-us", "Target"} << QStringList{};
    // The upper-case ending shows that the file type is chosen without regard to case.
    QTest::newRow("tbx in capitals")
        << "t.TBX"
        << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text><body><conceptEntry>"
                      "<langSec xml:lang=\"en\"><termSec><term>cat</term></termSec></langSec>"
                      "<langSec xml:lang=\"de\"><termSec><term>Katze</term></termSec></langSec>"
                      "</conceptEntry></body></text></tbx>")
        << QStringList{"cat|Katze"} << QStringList{"en", "de"} << QStringList{};
    QTest::newRow("unsupported version: the reader's box only")
        << "m.tmx" << QByteArray("<tmx version=\"1.3\"><body/></tmx>") << before << defaults
        << QStringList{"Error: Failed to read TMX file: Support is provided for version 1.4 only."};
    // The reader reports the parse error first, and the general empty-file warning follows. In the
    // version case above the reader's box stands alone.
    QTest::newRow("malformed tmx: two boxes") << "m.tmx" << QByteArray("<tmx") << before << defaults
                                              << QStringList{"Error: Failed to read TMX file: ", emptyBox};
    // The file is well-formed but holds no entries, so there is no reader error, only the warning
    // about an empty result.
    QTest::newRow("tbx without pairs: the warning only")
        << "t.tbx" << QByteArray("<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"/>") << before << defaults
        << QStringList{emptyBox};
    // The fake dialog returns this name in spite of the dialog's filter, so the check of the
    // extension after the dialog is reached.
    QTest::newRow("another extension says so") << "x.xlf" << QByteArray("<xliff/>") << before << defaults
                                               << QStringList{"Error: Unsupported bilingual file format."};
}

void TestAlignerLoading::bilingualLoad() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, boxes);
    AlignerFixture f;
    f.fill({{QStringLiteral("old"), QStringLiteral("OLD")}});
    f.dir.writeFile(name, content);
    // The answer has to be queued before the press, because the dialog is asked for while the
    // press is being handled.
    f.prompts.answerOpenFile(name);
    f.press(f.page->load_bilingual_button);

    const auto dialog = f.prompts.calls.first();
    QCOMPARE(dialog.title, QStringLiteral("Open Bilingual File"));
    QCOMPARE(dialog.text, QStringLiteral("Supported files (*.tmx *.tbx);;Translation Memory eXchange files (*.tmx);;"
                                         "TermBase eXchange files (*.tbx)"));
    QCOMPARE(f.rows(), rows);
    QCOMPARE(f.labels(), labels);
    // Both names are taken over even when the load fails: for "x.xlf" the table keeps its old row,
    // yet the two fields hold "x.xlf".
    QCOMPARE(f.page->source_file, name);
    QCOMPARE(f.page->target_file, name);
    // Comparing the counts first keeps the indexes in the loop within range, since a failed
    // QCOMPARE leaves the function.
    QCOMPARE(f.prompts.messages().size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY2(f.boxes()[i].startsWith(boxes[i]), qPrintable(f.boxes()[i]));
        QCOMPARE(f.prompts.messages()[i].icon, QMessageBox::Critical);  // the empty-file warning too
    }
    // The parent is checked only where an error box comes first. The case with nothing but the
    // empty-file warning makes no statement about its parent.
    if (!boxes.isEmpty() && boxes.first().startsWith(u"Error")) QCOMPARE(f.prompts.messages().first().parent, f.host.get());
    // Cells that came from a file must not be editable. The cases that keep the old row are left
    // out, as that row came from fill() and not from a load.
    if (rows != QStringList{"old|OLD"}) QVERIFY(!(f.model().flags(f.model().index(0, 0)) & Qt::ItemIsEditable));
}

// No answer is queued for the dialog, which here stands for the user cancelling it. The marker
// "kept" would be lost if the page stored the empty result.
void TestAlignerLoading::bilingualCancelChangesNothing() {
    AlignerFixture f;
    f.page->source_file = QStringLiteral("kept");
    f.press(f.page->load_bilingual_button);
    QCOMPARE(f.page->source_file, QStringLiteral("kept"));
    QCOMPARE(f.prompts.messages().size(), 0);
}

void TestAlignerLoading::twoFileLoad_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("boxes");

    // The source mixes a byte order mark, outer spaces, CRLF and a blank line, and the target ends
    // its lines with a lone CR. After trimming and dropping the blank line both sides have two
    // segments, which pair up.
    QTest::newRow("text files, byte order mark removed")
        << QByteArray("\xEF\xBB\xBF  Hello world  \r\n\r\nSecond\r\n") << QByteArray("Hallo Welt\rZweite\r")
        << "t.txt" << QStringList{"Hello world|Hallo Welt", "Second|Zweite"} << QStringList{};
    // Three segments against none is also a difference in count, but the empty-file box is
    // expected in place of the mismatch warning.
    QTest::newRow("an empty target gives the empty-file box")
        << QByteArray("a\nb\nc") << QByteArray(" \n\n") << "t.txt" << QStringList{"old|OLD"}
        << QStringList{"Warning: The file is empty or could not be read."};
    QTest::newRow("a TMX side is refused")
        << QByteArray("a") << QByteArray("<tmx version=\"1.4\"/>") << "t.tmx" << QStringList{"old|OLD"}
        << QStringList{"Error: Unsupported file format."};
    // The bytes FF FE are not valid UTF-8, so reading fails and the box names the file concerned.
    QTest::newRow("a read failure is reported")
        << QByteArray("a") << QByteArray("\xFF\xFE") << "t.txt" << QStringList{"old|OLD"}
        << QStringList{"Error: Failed to read t.txt: "};
}

void TestAlignerLoading::twoFileLoad() {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(QString, targetName);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, boxes);
    AlignerFixture f;
    f.fill({{QStringLiteral("old"), QStringLiteral("OLD")}});
    // Labels other than the defaults are set first, so that a successful load can be seen to put
    // "Source" and "Target" back.
    f.model().setLabels(QStringLiteral("en"), QStringLiteral("de"));
    f.dir.writeFile(QStringLiteral("s.txt"), source);
    f.dir.writeFile(targetName, target);
    // Answers are used in the order they are queued: source first, then target.
    f.prompts.answerOpenFile(QStringLiteral("s.txt"));
    f.prompts.answerOpenFile(targetName);
    f.press(f.page->load_monolingual_button);
    QCOMPARE(f.rows(), rows);
    // Labels are compared only after a successful load; twoFileMismatchKeepsTheTable() covers them
    // for a refused one.
    if (boxes.isEmpty()) QCOMPARE(f.labels(), (QStringList{"Source", "Target"}));
    QCOMPARE(f.prompts.messages().size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i) QVERIFY2(f.boxes()[i].startsWith(boxes[i]), qPrintable(f.boxes()[i]));
}

// An empty answer stands for a cancelled source dialog. The target dialog is still shown, but its
// choice must not be stored, so target_file stays empty although "t.txt" was picked and exists.
void TestAlignerLoading::twoFileCancelAsksBothAndChangesNothing() {
    AlignerFixture f;
    f.dir.writeFile(QStringLiteral("t.txt"), "x");
    f.prompts.answerOpenFile(QString());
    f.prompts.answerOpenFile(QStringLiteral("t.txt"));
    f.press(f.page->load_monolingual_button);
    QCOMPARE(f.prompts.count(FakePrompts::Kind::OpenFile), 2);
    QCOMPARE(f.prompts.calls[0].title, QStringLiteral("Open Source File"));
    QCOMPARE(f.prompts.calls[1].title, QStringLiteral("Open Target File"));
    QCOMPARE(f.prompts.calls[1].text,
             QStringLiteral("Supported files (*.docx *.txt);;Microsoft Word documents (*.docx);;Text files (*.txt)"));
    QVERIFY(f.page->target_file.isEmpty());
    QCOMPARE(f.model().rowCount(), 0);
}

void TestAlignerLoading::twoFileLoadOfLibreOfficeDocuments() {
    AlignerFixture f;
    f.prompts.answerOpenFile(dataPath(QStringLiteral("aligner/source.docx")));
    f.prompts.answerOpenFile(dataPath(QStringLiteral("aligner/target.docx")));
    // The capture must exist before the press, or the record written during the load would be
    // missed.
    LogCapture log;
    f.press(f.page->load_monolingual_button);
    // The outer spaces of the first paragraph survive here, whereas the text files in
    // twoFileLoad() have theirs trimmed. Text in several formats within a paragraph joins into one
    // segment.
    QCOMPARE(f.rows(), (QStringList{"  Hello world  |  Hallo Welt  ", "The bold part & more|Der fette Teil & mehr",
                                    "Last paragraph|Letzter Absatz"}));
    QVERIFY(log.contains(LogLevel::Info,
                         QStringLiteral("Populating table with source language: None, target language: None")));
    // The same file as both sides: one row a segment, the same text twice.
    f.prompts.answerOpenFile(dataPath(QStringLiteral("aligner/source.docx")));
    f.prompts.answerOpenFile(dataPath(QStringLiteral("aligner/source.docx")));
    f.press(f.page->load_monolingual_button);
    QCOMPARE(f.rows().last(), QStringLiteral("Last paragraph|Last paragraph"));
}

// Three lines against five cannot be paired, so nothing is loaded, not even the first three pairs.
// The preset row and labels would show any partial change.
void TestAlignerLoading::twoFileMismatchKeepsTheTable() {
    AlignerFixture f;
    f.fill({{QStringLiteral("old"), QStringLiteral("OLD")}});
    f.model().setLabels(QStringLiteral("en"), QStringLiteral("de"));
    f.dir.writeFile(QStringLiteral("s.txt"), "1\n2\n3\n");
    f.dir.writeFile(QStringLiteral("t.txt"), "1\n2\n3\n4\n5\n");
    f.prompts.answerOpenFile(QStringLiteral("s.txt"));
    f.prompts.answerOpenFile(QStringLiteral("t.txt"));
    f.press(f.page->load_monolingual_button);
    QCOMPARE(f.boxes(), (QStringList{"Warning: Source and target files have different number of lines."}));
    QCOMPARE(f.prompts.lastMessage().icon, QMessageBox::Warning);
    // This warning belongs to the page itself, unlike the error boxes in bilingualLoad(), whose
    // parent is the host window.
    QCOMPARE(f.prompts.lastMessage().parent, f.page);
    QCOMPARE(f.rows(), (QStringList{"old|OLD"}));
    QCOMPARE(f.labels(), (QStringList{"en", "de"}));
}

// The tests create widgets, so they need the full application object that QTEST_MAIN sets up. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAlignerLoading)
#include "tst_aligner_loading.moc"
