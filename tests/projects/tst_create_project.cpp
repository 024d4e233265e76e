/*
 * Fills in the dialog that creates a project, presses its button and checks either the project on
 * disk or the one warning shown. Each data row carries four field values and the expected warning;
 * an empty warning means the dialog must be accepted and settings.json must exist in the store. A
 * temporary working directory gives each row a store of its own, and the fake prompts record the
 * message boxes.
 */
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace tess;

class TestCreateProject : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void validation_data() {
        QTest::addColumn<QStringList>("fields");  // name, client, source code, target code
        QTest::addColumn<QString>("warning");     // empty: created
        QTest::newRow("ten characters") << QStringList{"abcdefghij", "Client", "en", "de"} << QString();
        QTest::newRow("eleven") << QStringList{"abcdefghijk", "Client", "en", "de"}
                                << "The project name should not exceed 10 characters.";
        // Each of these characters takes two UTF-16 units, so size() is 20; the row passes only if
        // the limit counts code points.
        QTest::newRow("ten outside the BMP") << QStringList{QString("\U0001F600").repeated(10), "C", "en", "de"} << QString();
        // Eleven characters with a blank among them break two rules at once, and the blank must be
        // the one reported.
        QTest::newRow("eleven with a space") << QStringList{"abcde fghij", "Client", "en", "de"}
                                             << "The project name should not contain spaces.";
        // A name of one blank counts as unfilled, not as a name with a space, and of four blank
        // fields the first is named.
        QTest::newRow("all blank") << QStringList{" ", "", "", ""} << "The Project Name field must be filled.";
        QTest::newRow("blank code") << QStringList{"A", "Client", " ", "de"}
                                    << "The Source Language Code field must be filled.";
        // This is ten characters with the blanks counted; unlike the project name, a client name
        // may hold blanks.
        QTest::newRow("client with blanks") << QStringList{"A", " Cl ient  ", "en", "de"} << QString();
        QTest::newRow("long client") << QStringList{"A", "Client name", "en", "de"}
                                     << "The client name should not exceed 10 characters.";
        const QString unsafe = "The project name must be a single folder name: no path separators, drive prefixes, "
                               "control characters or any of < > : \" | ? *, not \".\" or \"..\", no dot or blank at "
                               "its end, and it must not begin with \".import-\".";
        QTest::newRow("separator") << QStringList{"a\\b", "Client", "en", "de"} << unsafe;
        // A folder of that name would never be listed.
        QTest::newRow("staging prefix") << QStringList{".import-x", "Client", "en", "de"} << unsafe;
    }
    void validation() {
        QFETCH(QStringList, fields);
        QFETCH(QString, warning);
        test::TempWorkdir wd;
        test::FakePrompts prompts;
        CreateProject dialog;
        dialog.project_name->setText(fields[0]);
        dialog.client_name->setText(fields[1]);
        dialog.source_lang->setText(fields[2]);
        dialog.target_lang->setText(fields[3]);
        dialog.button->click();
        if (warning.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(prompts.messages().size(), 3);
            QVERIFY(QFile::exists(projects::storeFolder() + u'/' + fields[0] + "/settings.json"));
        } else {
            QCOMPARE(prompts.messages().size(), 1);
            QCOMPARE(prompts.lastMessage().text, warning);
            // A refusal must leave no project folder; the store itself may be missing or empty.
            QVERIFY(!QFile::exists(projects::storeFolder()) || QDir(projects::storeFolder()).isEmpty());
        }
    }

    void codeFieldsTakeSixCharacters() {
        CreateProject dialog;
        QTest::keyClicks(dialog.source_lang, QStringLiteral("abcdefg"));
        QCOMPARE(dialog.source_lang->text(), QStringLiteral("abcdef"));
        QCOMPARE(dialog.deadline->minimumDate(), QDate::currentDate());
    }
};

QTEST_MAIN(TestCreateProject)
#include "tst_create_project.moc"
