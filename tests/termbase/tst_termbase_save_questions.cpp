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
                                "and de. Left out: 1 language (fr), 1 term and 2 other details (such as notes, part of "
                                "speech or formatting). Saving to this file asks before replacing it."));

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
