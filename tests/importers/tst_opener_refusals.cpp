// What the two openers refuse, through the real window, leaving the table as it was:
// - a second open while one runs: the openers read on a worker while the GUI thread runs the
//   progress dialog's event loop, where a timer (or a queued call) can reach an opener again;
// - a file over the line cap, and a DOCX document over the paragraph cap, refused while it is read;
// - and no silent end: a reader that throws on the worker ends the import with the opener's
//   read-failure box.

#include "app/core/header_config.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "mainwindow/main_window.h"
#include "support/core/zip_builder.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"

#include <QSemaphore>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <new>
#include <stdexcept>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;

namespace {

const Rows kOldRows{{"old source", "old target"}, {"second", ""}};
const QString kBusy = QStringLiteral("A file is being opened. Please wait until it has finished.");

// The two ways into the openers.
enum class Opener { Document, Bilingual };

}  // namespace

Q_DECLARE_METATYPE(Opener)

class TestOpenerRefusals : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    FakePrompts& prompts() { return f->prompts; }

    void open(Opener opener) {
        if (opener == Opener::Document) w().open_source_file->open_source_file();
        else w().open_source_target_file->open_source_target_file();
    }

    std::function<void()>& beforeRead(Opener opener) {
        return opener == Opener::Document ? w().open_source_file->before_read : w().open_source_target_file->before_read;
    }

    // Opens `name`, written from `bytes`, answering Yes to "Clear Table?" and No to the header
    // question of the formats that ask it, and expects the read to end in a critical "Error" box,
    // whose text it hands back.
    void openFailingRead(Opener opener, const QString& name, const QByteArray& bytes, QString& boxText) {
        f->workdir.writeFile(name, bytes);
        const bool headerAsked = opener == Opener::Bilingual &&
                                 (name.endsWith(QStringLiteral(".csv")) || name.endsWith(QStringLiteral(".txt")));
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(f->workdir.filePath(name));
        if (headerAsked) prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(FakePrompts::runReally());

        open(opener);

        const QStringList titles = headerAsked ? QStringList{"Clear Table?", "Header Option", "Error"}
                                               : QStringList{"Clear Table?", "Error"};
        QCOMPARE(boxTitles(), titles);
        QCOMPARE(prompts().lastMessage().icon, QMessageBox::Critical);
        boxText = prompts().lastMessage().text;
    }

    // After a failed read: the failure logged once as shown, the file read under the progress
    // dialog but nothing stored, and the table, its codes and the recorded document as they were.
    void verifyNothingStored(const QString& boxText) {
        QCOMPARE(f->log.messages(LogLevel::Error), QStringList{boxText});
        QCOMPARE(prompts().count(FakePrompts::Kind::Exec), 1);
        QCOMPARE(test::gridRows(w()), kOldRows);
        QCOMPARE(test::storedRows(), kOldRows);
        QCOMPARE((QStringList{HeaderConfig::source_lang, HeaderConfig::target_lang}), (QStringList{"de", "fr"}));
        QCOMPARE(w().source_file, QStringLiteral("previous.docx"));
    }

    QStringList boxTitles() const {
        QStringList titles;
        for (const auto& m : f->prompts.messages()) titles << m.title;
        return titles;
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    void init() {
        test::seedTable(w(), kOldRows);
        HeaderConfig::source_lang = QStringLiteral("de");
        HeaderConfig::target_lang = QStringLiteral("fr");
        w().source_file = QStringLiteral("previous.docx");
        prompts().calls.clear();
        f->log.clear();
    }

    void cleanup() {
        w().open_source_file->before_read = nullptr;
        w().open_source_target_file->before_read = nullptr;
        QVERIFY2(prompts().allAnswersUsed(), "an answer was left unused");
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QTRY_VERIFY(!w().thread_);
    }

    void secondOpenWhileReadingIsRefused_data() {
        QTest::addColumn<Opener>("first");
        QTest::addColumn<Opener>("second");
        QTest::newRow("document, then document") << Opener::Document << Opener::Document;
        QTest::newRow("document, then bilingual") << Opener::Document << Opener::Bilingual;
        QTest::newRow("bilingual, then bilingual") << Opener::Bilingual << Opener::Bilingual;
        QTest::newRow("bilingual, then document") << Opener::Bilingual << Opener::Document;
    }

    // The first open's read is held on its worker; once it waits there, a timer in the progress
    // dialog's event loop starts the second open, then lets the read go on.
    void secondOpenWhileReadingIsRefused() {
        QFETCH(Opener, first);
        QFETCH(Opener, second);
        const bool document = first == Opener::Document;
        const QString path = f->workdir.filePath(document ? QStringLiteral("first.txt") : QStringLiteral("first.csv"));
        f->workdir.writeFile(QFileInfo(path).fileName(), document ? "one\ntwo\n" : "one,eins\ntwo,zwei\n");
        prompts().answerMessage(QMessageBox::Yes);  // clear the table
        prompts().answerOpenFile(path);
        prompts().answerMessage(QMessageBox::No);  // the header question, or the codes question
        prompts().answerExec(FakePrompts::runReally());
        prompts().answerExec(FakePrompts::runReally());

        QSemaphore release;
        std::atomic<bool> held = false;
        beforeRead(first) = [&] {
            held = true;
            release.acquire();
        };
        qsizetype secondBoxes = -1;  // the boxes the second open showed
        QTimer meanwhile;
        meanwhile.setInterval(1);
        connect(&meanwhile, &QTimer::timeout, this, [&] {
            if (!held) return;
            meanwhile.stop();
            const qsizetype boxes = prompts().messages().size();
            open(second);
            secondBoxes = prompts().messages().size() - boxes;
            release.release();
        });
        meanwhile.start();

        open(first);

        QCOMPARE(secondBoxes, 1);  // the warning alone
        const QStringList before = document ? QStringList{"Clear Table?"} : QStringList{"Clear Table?", "Header Option"};
        const QStringList after = document ? QStringList{"Question"} : QStringList{};
        QCOMPARE(boxTitles(), before + QStringList{"Warning"} + after);
        const auto warning = prompts().messages().at(before.size());
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.text, kBusy);
        QCOMPARE(warning.parent, &w());
        QCOMPARE(prompts().count(FakePrompts::Kind::OpenFile), 1);
        // The first file is the one stored, and nothing of the second open happened.
        const Rows rows = document ? Rows{{"one", ""}, {"two", ""}} : Rows{{"one", "eins"}, {"two", "zwei"}};
        QCOMPARE(test::gridRows(w()), rows);
        QCOMPARE(test::storedRows(), rows);
        QCOMPARE(w().source_file, document ? path : QStringLiteral("previous.docx"));
        const QStringList info = f->log.messages(LogLevel::Info);
        QCOMPARE(info.count(QStringLiteral("Opening source file...")) + info.count(QStringLiteral("Opening translation memory...")),
                 1);
    }

    // Once the first open has ended, the next one runs as usual.
    void openAfterARefusedOneRuns() {
        prompts().answerMessage(QMessageBox::Yes);
        prompts().answerOpenFile(f->workdir.filePath(QStringLiteral("later.txt")));
        prompts().answerMessage(QMessageBox::No);
        prompts().answerExec(FakePrompts::runReally());
        prompts().answerExec(FakePrompts::runReally());
        f->workdir.writeFile(QStringLiteral("later.txt"), "later\n");
        w().open_source_file->open_source_file();
        QCOMPARE(boxTitles(), (QStringList{"Clear Table?", "Question"}));
        QCOMPARE(test::gridRows(w()), (Rows{{"later", ""}}));
    }

    void linesOverTheCapAreRefused_data() {
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("txt document of 1,000,001 lines") << Opener::Document << "lines.txt"
                                                         << QByteArray("line\n").repeated(1000001);
        QTest::newRow("csv of 1,000,001 records, all empty") << Opener::Bilingual << "records.csv"
                                                             << QByteArray(1000001, '\n');
        QTest::newRow("csv of 1,000,001 records") << Opener::Bilingual << "pairs.csv" << QByteArray("a,b\n").repeated(1000001);
        QTest::newRow("tab-delimited of 1,000,001 lines") << Opener::Bilingual << "pairs.txt"
                                                          << QByteArray("a\tb\r\n").repeated(1000001);
    }

    // Refused while the file is read: the box names it, nothing is stored.
    void linesOverTheCapAreRefused() {
        QFETCH(Opener, opener);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString box;
        openFailingRead(opener, name, bytes, box);
        QCOMPARE(box, u'\'' + f->workdir.filePath(name) +
                          QStringLiteral("' has more than 1,000,000 lines or records; text, CSV and tab-delimited "
                                         "files are opened up to 1,000,000."));
        verifyNothingStored(box);
    }

    // Empty paragraphs compress to almost nothing: a small file, millions of rows. Only the body's
    // own paragraphs become rows, so only they count.
    void docxOverTheParagraphCapIsRefused_data() {
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("1,000,001 empty paragraphs") << 1000001;
        QTest::newRow("4,000,000 empty paragraphs") << 4000000;
    }

    void docxOverTheParagraphCapIsRefused() {
        QFETCH(int, paragraphs);
        const QByteArray docx = test::makeDocx(test::wordDocument(QByteArray("<w:p/>").repeated(paragraphs)));
        QString box;
        openFailingRead(Opener::Document, QStringLiteral("paragraphs.docx"), docx, box);
        QCOMPARE(box, u'\'' + f->workdir.filePath(QStringLiteral("paragraphs.docx")) +
                          QStringLiteral("' has more than 1,000,000 paragraphs; DOCX files are opened up to 1,000,000."));
        verifyNothingStored(box);
    }

    void readerThatThrowsIsReported_data() {
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("thrown");  // "bad_alloc", "runtime_error" or "int"
        QTest::addColumn<QString>("head");    // the box: head, the error naming the file, tail
        QTest::addColumn<QString>("tail");
        const QString processingTail = QStringLiteral(". The file might be corrupted or in an unsupported format.");
        QTest::newRow("txt, out of memory") << Opener::Document << "doc.txt" << "bad_alloc"
                                            << "Error processing the file: std::bad_alloc: '" << "'" + processingTail;
        QTest::newRow("pdf, runtime error") << Opener::Document << "scan.pdf" << "runtime_error"
                                            << "An error occurred while converting the file: no more pages: '" << "'";
        QTest::newRow("csv, out of memory") << Opener::Bilingual << "pairs.csv" << "bad_alloc"
                                            << "Failed to read CSV file: std::bad_alloc: '" << "'";
        QTest::newRow("tmx, not a standard exception") << Opener::Bilingual << "memory.tmx" << "int"
                                                       << "Failed to read TMX file: unknown error: '" << "'";
    }

    void readerThatThrowsIsReported() {
        QFETCH(Opener, opener);
        QFETCH(QString, name);
        QFETCH(QString, thrown);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        beforeRead(opener) = [thrown] {
            if (thrown == QStringLiteral("bad_alloc")) throw std::bad_alloc();
            if (thrown == QStringLiteral("runtime_error")) throw std::runtime_error("no more pages");
            throw 42;
        };
        QString box;
        openFailingRead(opener, name, "a,b\n", box);
        QCOMPARE(box, head + f->workdir.filePath(name) + tail);
        verifyNothingStored(box);
    }
};

QTEST_MAIN(TestOpenerRefusals)
#include "tst_opener_refusals.moc"
