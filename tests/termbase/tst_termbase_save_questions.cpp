// Saving a termbase whose codes or content came from another tool's file: codes that are not
// language tags are asked for, and a file holding more than the table shows is not replaced
// without the translator's word.

#include "termbase_fixture.h"

#include "support/core/schema_check.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

using namespace tess;
using namespace tess::test;
using Kind = test::FakePrompts::Kind;

namespace {

// A termbase with more than the two columns show: a third language, a note and a subscript.
const QByteArray kRichTermbase =
    "<tbx xmlns=\"urn:iso:std:iso:30042:ed-2\"><text><body>"
    "<conceptEntry id=\"a\"><note>liquid</note><langSec xml:lang=\"en\"><termSec><term>H<hi type=\"subscript\">2</hi>O</term></termSec></langSec>"
    "<langSec xml:lang=\"de\"><termSec><term>Wasser</term></termSec></langSec>"
    "<langSec xml:lang=\"fr\"><termSec><term>eau</term></termSec></langSec></conceptEntry>"
    "</body></text></tbx>";

// The file the page writes for one pair, with each (from, to) of the edits applied in turn.
QByteArray ownFileEdited(const QByteArrayList& edits) {
    QByteArray bytes =
        termbase::termbaseBytes(QStringLiteral("en"), QStringLiteral("de"), {{0, QStringLiteral("whisk"), QStringLiteral("Schneebesen")}}).value();
    for (qsizetype i = 0; i + 1 < edits.size(); i += 2) {
        if (!bytes.contains(edits[i])) qFatal("edit does not apply: %s", edits[i].constData());
        bytes.replace(edits[i], edits[i + 1]);
    }
    return bytes;
}

}  // namespace

class TestTermbaseSaveQuestions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Codes taken from another tool's file open, but a TBX file needs language tags: Save asks
    // for them first.
    void saveAsksForCodesThatAreNotTags_data() {
        QTest::addColumn<QList<std::optional<QString>>>("answers");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("written");
        using A = QList<std::optional<QString>>;
        QTest::newRow("corrected") << A{QStringLiteral("en-US"), QStringLiteral("de")} << QStringList{"en-US", "de"} << true;
        QTest::newRow("cancelled") << A{std::nullopt} << QStringList{"en_US", "de"} << false;
        QTest::newRow("still not a tag") << A{QStringLiteral("en US"), QStringLiteral("de")} << QStringList{"en_US", "de"} << false;
    }

    void saveAsksForCodesThatAreNotTags() {
        QFETCH(QList<std::optional<QString>>, answers);
        QFETCH(QStringList, labels);
        QFETCH(bool, written);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        dir.writeFile(QStringLiteral("t.tbx"), QByteArray(kTwoTerms).replace("\"en\"", "\"en_US\""));
        prompts.answerOpenFile(dir.filePath(QStringLiteral("t.tbx")));
        p.page.open_termbase();
        QCOMPARE(p.labels(), (QStringList{"en_US", "de"}));
        const QByteArray before = dir.readFile(QStringLiteral("t.tbx"));
        for (const auto& a : answers) prompts.answerText(a);
        p.page.save_termbase();
        QCOMPARE(prompts.calls[2].kind, Kind::Message);  // says why before asking
        QCOMPARE(prompts.calls[3].prefill, QStringLiteral("en_US"));
        QCOMPARE(p.labels(), labels);
        const QByteArray after = dir.readFile(QStringLiteral("t.tbx"));
        QCOMPARE(after != before, written);
        if (written) {
            QVERIFY(after.contains("xml:lang=\"en-us\""));
            if (const QString why = test::schemaCheckUnavailable(); why.isEmpty())
                QCOMPARE(test::schemaErrors(dir.filePath(QStringLiteral("t.tbx")), test::Schema::TbxCore), QString());
        }
    }

    // A file with more than the table shows says so on opening, keeps the text of a term's inline
    // elements, and is not replaced by Save without the translator's word.
    void partlyShownFileIsNotReplacedSilently_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("otherFile");
        QTest::newRow("cancel") << QMessageBox::Cancel << false << false;
        QTest::newRow("replace") << QMessageBox::Yes << true << false;
        QTest::newRow("save as another file") << QMessageBox::Save << false << true;
    }

    void partlyShownFileIsNotReplacedSilently() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, replaced);
        QFETCH(bool, otherFile);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        const QString file = dir.filePath(QStringLiteral("rich.tbx"));
        const QString other = dir.filePath(QStringLiteral("other.tbx"));
        dir.writeFile(QStringLiteral("rich.tbx"), kRichTermbase);
        prompts.answerOpenFile(file);
        p.page.open_termbase();
        QCOMPARE(p.rows(), (Rows{{"H2O", "Wasser"}}));
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(prompts.lastMessage().text,
                 QStringLiteral("Termbase successfully imported and loaded.\n\nThe table shows one term per language for en "
                                "and de. Left out: 1 language (fr), 1 term, 4 other details (such as notes, part of "
                                "speech or formatting) and 1 concept id. Saving to this file asks before replacing it."));

        QList<QPair<QMessageBox::StandardButton, QString>> labels;
        prompts.beforeMessage = [&](const prompts::Message& m) {
            if (m.icon == QMessageBox::Question) labels = m.buttonTexts;
        };
        prompts.answerMessage(answer);
        prompts.answerSaveFile(other);
        p.page.save_termbase();
        const test::FakePrompts::Call ask = prompts.messages()[1];
        QCOMPARE(ask.buttons, QMessageBox::Save | QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(ask.defaultButton, QMessageBox::Save);
        QCOMPARE(labels, (QList<QPair<QMessageBox::StandardButton, QString>>{
                             {QMessageBox::Save, "Save as another file"}, {QMessageBox::Yes, "Replace"}}));
        QCOMPARE(dir.readFile(QStringLiteral("rich.tbx")) == kRichTermbase, !replaced);
        QCOMPARE(QFile::exists(other), otherFile);
        QCOMPARE(prompts.count(Kind::SaveFile), otherFile ? 1 : 0);

        // Once replaced, or once saving goes to another file, Save writes without asking.
        if (answer == QMessageBox::Cancel) return;
        p.page.save_termbase();
        QCOMPARE(prompts.count(Kind::Message), 4);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
    }

    // Another tool's glossary with a header of its own, people in its back matter and ids of its
    // own, walked through the page's buttons: opening says what the table leaves out, Save does
    // not replace the file without the translator's word, and the file the page writes then (ids
    // with a gap) opens again with nothing said.
    void foreignGlossaryIsNotReplacedSilently() {
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        QVERIFY(p.shown());
        QTableWidget* table = p.page.termbase_table;
        const QString file = dir.filePath(QStringLiteral("kitchen.tbx"));
        const QByteArray original = test::readData(QStringLiteral("termbase/kitchen_glossary.tbx"));
        dir.writeFile(QStringLiteral("kitchen.tbx"), original);
        if (const QString why = test::schemaCheckUnavailable(); why.isEmpty())
            QCOMPARE(test::schemaErrors(file, test::Schema::TbxCore), QString());  // a well-formed TBX file, not a broken one

        prompts.answerOpenFile(file);
        QTest::mouseClick(p.page.open_termbase_button, Qt::LeftButton);
        const Rows opened{{"whisk", "Schneebesen"}, {"ladle", "Schöpfkelle"}};
        QCOMPARE(p.rows(), opened);
        const QString leftOut = QStringLiteral("the file's header, 3 back-matter records and 2 concept ids");
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded.\n\nThe table shows one "
                                                            "term per language for en and de. Left out: %1. Saving to this "
                                                            "file asks before replacing it.").arg(leftOut));

        typeIntoCell(table, 1, 1, QStringLiteral("Kelle"));
        prompts.answerMessage(QMessageBox::Cancel);
        QTest::mouseClick(p.page.save_termbase_button, Qt::LeftButton);
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Replace Termbase?"));
        QCOMPARE(prompts.lastMessage().text,
                 QStringLiteral("%1 holds more than the table shows (%2). Replacing it loses that content.").arg(file, leftOut));
        QCOMPARE(dir.readFile(QStringLiteral("kitchen.tbx")), original);
        QCOMPARE(storedTerms(), opened);
        QCOMPARE(p.rows(), (Rows{{"whisk", "Schneebesen"}, {"ladle", "Kelle"}}));

        prompts.answerMessage(QMessageBox::Yes);
        QTest::mouseClick(p.page.save_termbase_button, Qt::LeftButton);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
        QByteArray saved = dir.readFile(QStringLiteral("kitchen.tbx"));
        QVERIFY(saved.contains("<title>TBX-Min 3.0</title>") && saved.contains("<conceptEntry id=\"T002\">"));
        QVERIFY(!saved.contains("<back>") && !saved.contains("Kitchen glossary") && !saved.contains("id=\"c1\""));
        QCOMPARE(storedTerms(), (Rows{{"whisk", "Schneebesen"}, {"ladle", "Kelle"}}));

        // Two rows added, the first left empty: the ids written have a gap, and no question comes.
        QTest::mouseClick(p.page.add_row_button, Qt::LeftButton);
        QTest::mouseClick(p.page.add_row_button, Qt::LeftButton);
        typeIntoCell(table, 3, 0, QStringLiteral("spatula"));
        QTest::keyClick(openEditor(table), Qt::Key_Return);
        typeIntoCell(table, 3, 1, QStringLiteral("Pfannenwender"));
        const int boxes = prompts.count(Kind::Message);
        QTest::mouseClick(p.page.save_termbase_button, Qt::LeftButton);
        QCOMPARE(prompts.count(Kind::Message), boxes + 1);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
        saved = dir.readFile(QStringLiteral("kitchen.tbx"));
        QVERIFY(saved.contains("id=\"T004\"") && !saved.contains("id=\"T003\""));
        if (const QString why = test::schemaCheckUnavailable(); why.isEmpty())
            QCOMPARE(test::schemaErrors(file, test::Schema::TbxCore), QString());

        Page again;
        prompts.answerOpenFile(file);
        again.page.open_termbase();
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Information);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded."));
        QCOMPARE(again.rows(), (Rows{{"whisk", "Schneebesen"}, {"ladle", "Kelle"}, {"spatula", "Pfannenwender"}}));
        const int before = prompts.count(Kind::Message);
        again.page.save_termbase();
        QCOMPARE(prompts.count(Kind::Message), before + 1);  // no question
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
    }

    // The page's own file (its header, its ids) with one thing more that saving would drop, walked
    // through the page's buttons: the open says what is left out, and Save asks, in the same
    // words, before it replaces the file. Layout and quoting alone change nothing.
    void ownFileWithMoreIsNotReplacedSilently_data() {
        QTest::addColumn<QByteArrayList>("edits");
        QTest::addColumn<QString>("said");
        QTest::newRow("ids on termSec and term")
            << QByteArrayList{"<termSec>\r\n            <term>whisk</term>", "<termSec id=\"ts-whisk\"><term id=\"t-whisk\">whisk</term>"}
            << "2 other details (such as notes, part of speech or formatting)";
        QTest::newRow("a comment") << QByteArrayList{"</body>", "<!-- to check --></body>"} << "1 other detail of the file";
        QTest::newRow("xml-model") << QByteArrayList{"'UTF-8'?>", "'UTF-8'?><?xml-model href=\"TBX-Min.rng\"?>"}
                                   << "1 other detail of the file";
        QTest::newRow("id on body and back") << QByteArrayList{"<body>", "<body id=\"b\">", "</body>", "</body><back id=\"m\"/>"}
                                             << "2 other details of the file";
        QTest::newRow("the root's xml:lang") << QByteArrayList{"xml:lang=\"en\" style", "xml:lang=\"de\" style"}
                                             << "1 other detail of the file";
        QTest::newRow("an element and text in body") << QByteArrayList{"<body>", "<body><p>kitchen</p>tools"}
                                                     << "3 other details of the file";
        QTest::newRow("two persons in one section")
            << QByteArrayList{"</body>", "</body><back><refObjectSec type=\"respPerson\"><refObject id=\"a\"/><refObject id=\"b\"/>"
                                         "</refObjectSec></back>"}
            << "2 back-matter records";
        QTest::newRow("layout and quoting only") << QByteArrayList{"\r\n", "\n", "\"dct\"", "'dct'"} << QString();
    }

    void ownFileWithMoreIsNotReplacedSilently() {
        QFETCH(QByteArrayList, edits);
        QFETCH(QString, said);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        QVERIFY(p.shown());
        const QString file = dir.filePath(QStringLiteral("own.tbx"));
        const QByteArray original = ownFileEdited(edits);
        dir.writeFile(QStringLiteral("own.tbx"), original);
        prompts.answerOpenFile(file);
        QTest::mouseClick(p.page.open_termbase_button, Qt::LeftButton);
        QCOMPARE(p.rows(), (Rows{{"whisk", "Schneebesen"}}));
        const int boxes = prompts.count(Kind::Message);
        if (said.isEmpty()) {
            QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded."));
            QTest::mouseClick(p.page.save_termbase_button, Qt::LeftButton);
            QCOMPARE(prompts.count(Kind::Message), boxes + 1);  // no question
            QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
            return;
        }
        QCOMPARE(prompts.lastMessage().icon, QMessageBox::Warning);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully imported and loaded.\n\nThe table shows one "
                                                            "term per language for en and de. Left out: %1. Saving to this "
                                                            "file asks before replacing it.").arg(said));
        prompts.answerMessage(QMessageBox::Cancel);
        QTest::mouseClick(p.page.save_termbase_button, Qt::LeftButton);
        QCOMPARE(prompts.count(Kind::Message), boxes + 1);
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Replace Termbase?"));
        QCOMPARE(prompts.lastMessage().text,
                 QStringLiteral("%1 holds more than the table shows (%2). Replacing it loses that content.").arg(file, said));
        QCOMPARE(dir.readFile(QStringLiteral("own.tbx")), original);
    }

    // A name typed without a suffix is written with ".tbx" by each of the page's save dialogs,
    // and the page goes on saving to that final name. Typed as the name of the file that holds
    // more than the table shows, it is that file: the translator chose it in place of another.
    void saveDialogsGiveTheSuffix_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("create") << "create" << "glossary" << "glossary.tbx";
        QTest::newRow("create, a suffix of its own") << "create" << "glossary.v2" << "glossary.v2";
        QTest::newRow("first save") << "save" << "glossary" << "glossary.tbx";
        QTest::newRow("save as another file") << "another" << "copy" << "copy.tbx";
        QTest::newRow("save as another file, the same name") << "another" << "rich" << "rich.tbx";
    }

    void saveDialogsGiveTheSuffix() {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        test::TempWorkdir dir;
        test::FakePrompts prompts;
        Page p;
        prompts.answerSaveFile(dir.filePath(typed));
        if (dialog == u"create") {
            prompts.answerText(QStringLiteral("en"));
            prompts.answerText(QStringLiteral("de"));
            prompts.answerInt(1);
            p.page.create_termbase();
        } else {
            if (dialog == u"another") {
                dir.writeFile(QStringLiteral("rich.tbx"), kRichTermbase);
                prompts.answerOpenFile(dir.filePath(QStringLiteral("rich.tbx")));
                p.page.open_termbase();
                prompts.answerMessage(QMessageBox::Save);
            }
            p.page.save_termbase();
        }
        const QString final = dir.filePath(written);
        QCOMPARE(p.page.current_file, final);
        QVERIFY(QFile::exists(final));
        QCOMPARE(QFile::exists(dir.filePath(typed)), typed == written);
        const auto asked = std::find_if(prompts.calls.cbegin(), prompts.calls.cend(),
                                        [](const test::FakePrompts::Call& c) { return c.kind == Kind::SaveFile; });
        QVERIFY(asked != prompts.calls.cend());
        QCOMPARE(asked->defaultSuffix, QStringLiteral("tbx"));

        // The next save writes the final name, with neither a dialog nor a question.
        p.page.load_terms({{"cat", "Katze"}});
        const int boxes = prompts.count(Kind::Message);
        p.page.save_termbase();
        QCOMPARE(prompts.count(Kind::SaveFile), 1);
        QCOMPARE(prompts.count(Kind::Message), boxes + 1);
        QCOMPARE(prompts.lastMessage().text, QStringLiteral("Termbase successfully saved to TBX file."));
        QVERIFY(dir.readFile(written).contains("<term>Katze</term>"));
    }

    // The labels of that question reach the real box the translator sees.
    void questionLabelsReachTheRealBox() {
        prompts::WidgetPrompts real;
        QStringList seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons()) seen << b->text();
            box->button(QMessageBox::Yes)->click();
        });
        prompts::Message ask{nullptr, QMessageBox::Question, QStringLiteral("Replace Termbase?"), QStringLiteral("x"),
                             QMessageBox::Save | QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Save};
        ask.buttonTexts = {{QMessageBox::Save, QStringLiteral("Save as another file")}, {QMessageBox::Yes, QStringLiteral("Replace")}};
        QCOMPARE(real.message(ask), QMessageBox::Yes);
        seen.sort();
        QCOMPARE(seen, (QStringList{"Cancel", "Replace", "Save as another file"}));
    }

};

TESS_TEST_MAIN(TestTermbaseSaveQuestions)
#include "tst_termbase_save_questions.moc"
