// The About, System information, Shortcuts and License Agreement dialogs as the user meets them:
// their rows, their read-only fields and text, and the boxes and log lines of a document that
// cannot be shown.

#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"
#include "viewers/info_dialogs.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>
#include <memory>

using namespace tess;
using namespace tess::test;

namespace {

using Rows = QList<QPair<QString, QString>>;

// Reads the first form layout found in the dialog as pairs of label and field text, top to bottom.
// A dialog without a form gives an empty list. A field that is not a line edit reads "<no field>",
// so it cannot be mistaken for an empty one. Each row needs an item in both roles, because the
// items are used without a check.
Rows formRows(const QDialog& dialog) {
    Rows rows;
    const auto* form = dialog.findChild<QFormLayout*>();
    for (int r = 0; form && r < form->rowCount(); ++r) {
        const auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        const auto* field = qobject_cast<QLineEdit*>(form->itemAt(r, QFormLayout::FieldRole)->widget());
        rows.append({label ? label->text() : QString(), field ? field->text() : QStringLiteral("<no field>")});
    }
    return rows;
}

// The dialog must have a form and the row must exist. The result is null when the widget in the
// field column is not a line edit.
QLineEdit* fieldAt(const QDialog& dialog, int row) {
    return qobject_cast<QLineEdit*>(dialog.findChild<QFormLayout*>()->itemAt(row, QFormLayout::FieldRole)->widget());
}

// A host-name lookup that answers only when the test says so, as a slow name server would.
struct PendingLookup {
    // Every host name asked for, in order; an empty list shows that no lookup was started.
    QStringList hosts;
    // The callback of the latest lookup. It is empty until a lookup starts, so a test may call it
    // only after the dialog has asked for a host.
    std::function<void(const QList<QHostAddress>&)> answer;
    // The returned function keeps a pointer to this object, so the object must stay in place and
    // outlive every use of it; the tests therefore declare it before the dialog. The QObject
    // argument is ignored, so an answer can still be delivered after the dialog has been
    // destroyed.
    SystemInfo::HostLookup function() {
        return [this](const QString& host, QObject*, std::function<void(const QList<QHostAddress>&)> done) {
            hosts << host;
            answer = std::move(done);
        };
    }
};

// The memory is 13 GiB halved, exactly 6.5 GiB, which the dialog shows as "6 GB" because halves go
// to the even number.
viewers::SystemReadings someReadings() {
    return {QStringLiteral("Model X"), QStringLiteral("x86_64"), (qint64(13) << 30) / 2, QStringLiteral("Linux"),
            QStringLiteral("6.1.0"), QStringLiteral("desk")};
}

enum class Doc { Shortcuts, License };

// The document is read while the dialog is constructed, so the working directory, the fake prompts
// and the log capture must be ready before this call.
std::unique_ptr<DocumentDialog> build(Doc which) {
    if (which == Doc::Shortcuts) return std::make_unique<Shortcuts>();
    return std::make_unique<LicenseAgreement>();
}

}  // namespace

// Lets the enum travel through the QVariant-based columns of the test tables, as addColumn and
// QFETCH need.
Q_DECLARE_METATYPE(Doc)

class TestInfoDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aboutRows() {
        About about(AboutTexts::application());
        // The first three values are fixed here. The others are taken from the dialog's own texts,
        // so for them the comparison checks label, order and that the right text is in the right
        // row.
        const Rows expected = {{"Software:", "Tessaroven"},
                               {"Version:", "1.0.3"},
                               {"Release Date:", "2025-04-08"},
                               {"Website:", about.texts.website},
                               {"Contact:", about.texts.contact},
                               {"Location:", about.texts.location},
                               {"Developer:", about.texts.developer},
                               {"Personal Profile:", about.texts.personal_profile}};
        QCOMPARE(formRows(about), expected);
        // Needed because a text that is empty in the dialog would also be empty in the expected
        // rows and compare equal.
        for (const auto& [label, value] : expected) QVERIFY2(!value.isEmpty(), qPrintable(label));
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.minimumSize(), QSize(450, 250));
        QCOMPARE(about.styleSheet(), lightInfoDialogSheet());
        QVERIFY(!about.parent());
    }

    // The values can be selected and copied, not changed; "Close Window" only hides the dialog.
    void fieldsAreReadOnlyAndCloseHides() {
        About about(AboutTexts::application());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QLineEdit* field = fieldAt(about, 0);
        field->setFocus();
        // With everything selected, typing or Backspace would replace or delete the whole text of
        // an editable field, so the unchanged text and selection show that neither key had an
        // effect.
        field->selectAll();
        QTest::keyClicks(field, "typed");
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("Tessaroven"));
        QCOMPARE(field->selectedText(), QStringLiteral("Tessaroven"));
        QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(formRows(about).size(), 8);  // still the same dialog, ready to be shown again
    }

    // The lookup is never answered here, so the address row stays empty. Empty means still
    // waiting, whereas "Unknown" means there is nothing to show.
    void systemInfoRowsFromReadings() {
        PendingLookup lookup;
        SystemInfo info(someReadings(), lookup.function());
        const Rows expected = {{"CPU Model:", "Model X"}, {"CPU Architecture:", "x86_64"},
                               {"Total RAM:", "6 GB"},    {"OS:", "Linux"},
                               {"Version:", "6.1.0"},     {"Computer Name:", "desk"},
                               {"Internal IP:", ""}};
        QCOMPARE(formRows(info), expected);
        QCOMPARE(info.windowTitle(), QStringLiteral("System Info"));
        QCOMPARE(info.minimumSize(), QSize(450, 250));
        for (int r = 0; r < expected.size(); ++r) QVERIFY(fieldAt(info, r)->isReadOnly());
    }

    // The dialog is built while the main window is built: it must not wait for the name server.
    void addressArrivesLater_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("shown");
        QTest::newRow("resolved") << QStringList{"fe80::2", "192.168.4.9"} << "192.168.4.9";
        QTest::newRow("no IPv4 address") << QStringList{"fe80::2"} << "Unknown";
        QTest::newRow("lookup failed") << QStringList{} << "Unknown";
    }
    void addressArrivesLater() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, shown);
        PendingLookup lookup;
        SystemInfo info(someReadings(), lookup.function());
        // The lookup has already been started by the constructor, with the computer name from the
        // readings.
        QCOMPARE(lookup.hosts, QStringList{"desk"});
        QCOMPARE(fieldAt(info, 6)->text(), QString());
        QList<QHostAddress> list;
        for (const QString& a : addresses) list.append(QHostAddress(a));
        // Plays the name server's answer in a direct call, so the field can be checked at once
        // without running the event loop.
        lookup.answer(list);
        QCOMPARE(fieldAt(info, 6)->text(), shown);
    }

    void unknownReadings() {
        PendingLookup lookup;
        // With no computer name no answer will ever come, so the address row must say "Unknown"
        // from the start instead of staying empty like a pending one.
        SystemInfo info(viewers::SystemReadings{}, lookup.function());
        QVERIFY(lookup.hosts.isEmpty());  // no name, nothing to resolve
        for (const auto& [label, value] : formRows(info)) QCOMPARE(value, QStringLiteral("Unknown"));
    }

    // An answer that comes after the dialog is gone changes nothing and does not crash.
    void answerAfterDialogIsGone() {
        PendingLookup lookup;
        auto info = std::make_unique<SystemInfo>(someReadings(), lookup.function());
        // The dialog is destroyed while the lookup object still holds its callback. The test has
        // no comparison: it passes if the late call below returns normally.
        info.reset();
        lookup.answer({QHostAddress(QStringLiteral("10.1.1.1"))});
    }

    // The real readings and lookup: every row gets a value, the address once the lookup returns.
    void readsThisComputer() {
        SystemInfo info;
        const Rows rows = formRows(info);
        QCOMPARE(rows.size(), 7);
        // Only the first six rows must be filled at construction; the seventh depends on the
        // lookup.
        for (int r = 0; r < 6; ++r) QVERIFY2(!rows[r].second.isEmpty(), qPrintable(rows[r].first));
        // Keeps processing events until the field has text, for at most 20 seconds. "Unknown"
        // counts as an answer, so the test also passes where the name does not resolve to an IPv4
        // address.
        QTRY_VERIFY_WITH_TIMEOUT(!fieldAt(info, 6)->text().isEmpty(), 20000);
    }

    void documentShown_data() {
        QTest::addColumn<Doc>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        QTest::addColumn<QString>("title");
        // This is Qt's default maximum size of a widget, so the row expects that no maximum was
        // set. The licence row has equal minimum and maximum sizes and so expects a fixed size.
        const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTest::newRow("shortcuts") << Doc::Shortcuts << "docs/SHORTCUTS.md" << QSize(450, 250) << unbounded
                                   << "Shortcuts";
        QTest::newRow("licence") << Doc::License << "docs/licenses/EULA.md" << QSize(600, 400) << QSize(600, 400)
                                 << "License Agreement";
    }
    void documentShown() {
        QFETCH(Doc, which);
        QFETCH(QString, path);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QFETCH(QString, title);
        TempWorkdir dir;
        dir.writeFile(path, "# Heading\n\nSome **bold** text.\n");
        FakePrompts prompts;
        LogCapture log;
        auto dialog = build(which);
        QVERIFY(prompts.calls.isEmpty());
        QVERIFY(log.messages().isEmpty());
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->minimumSize(), minimum);
        QCOMPARE(dialog->maximumSize(), maximum);
        QCOMPARE(dialog->styleSheet(), lightInfoDialogSheet());
        QTextEdit* box = dialog->text_edit;
        QVERIFY(box);
        // The member must point to the only text box in the dialog, not to a second one.
        QCOMPARE(dialog->findChildren<QTextEdit*>(), QList<QTextEdit*>{box});
        QCOMPARE(box->size(), QSize(580, 360));
        // Equal limits mean that the box cannot be resized by a layout.
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QVERIFY(box->isReadOnly());
        // The heading mark and the asterisks are gone, which shows that the text was rendered as
        // Markdown and not inserted as it stands.
        QCOMPARE(box->toPlainText().trimmed(), QStringLiteral("Heading\nSome bold text."));
        // The user cannot change it.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        box->setFocus();
        QTest::keyClicks(box->viewport(), "xyz");
        QCOMPARE(box->toPlainText().trimmed(), QStringLiteral("Heading\nSome bold text."));
        // Editing the file later changes nothing: the document was read once.
        dir.writeFile(path, "# Other\n");
        // Hiding and showing again would reveal a dialog that reloads its document each time it is
        // shown.
        dialog->hide();
        dialog->show();
        QCOMPARE(box->toPlainText().trimmed(), QStringLiteral("Heading\nSome bold text."));
    }

    // Shares the table for its dialogs and paths; the size and title columns are not fetched by
    // this test.
    void emptyDocument_data() { documentShown_data(); }
    void emptyDocument() {
        QFETCH(Doc, which);
        QFETCH(QString, path);
        TempWorkdir dir;
        dir.writeFile(path, "");
        FakePrompts prompts;
        LogCapture log;
        auto dialog = build(which);
        QVERIFY(prompts.calls.isEmpty());
        QVERIFY(log.messages().isEmpty());
        // An empty file still counts as a document: the text box exists and nothing is reported,
        // unlike the missing file in documentFails.
        QVERIFY(dialog->text_edit && dialog->text_edit->toPlainText().isEmpty());
    }

    void documentFails_data() {
        QTest::addColumn<Doc>("which");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("icon");      // the box's icon; NoIcon when no box
        QTest::addColumn<QString>("text");  // the box's text, or its start
        QTest::addColumn<QString>("logged");
        // In "Caf\xE9 au lait" the bytes 0 to 2 are plain letters, and 0xE9 at position 3
        // announces a three-byte sequence. The blank after it cannot continue that sequence, hence
        // the wording.
        const QString badByte = "'utf-8' codec can't decode byte 0xe9 in position 3: invalid continuation byte";
        QTest::newRow("shortcuts missing")
            << Doc::Shortcuts << "no file" << int(QMessageBox::Warning)
            << "SHORTCUTS.md is missing. Please ensure it is present in the application directory."
            << "WARNING SHORTCUTS.md is missing.";
        // No branch in documentFails handles this setup name, so nothing is created and even the
        // docs folder is absent. The outcome must equal that of a missing file.
        QTest::newRow("shortcuts without docs folder")
            << Doc::Shortcuts << "no folder" << int(QMessageBox::Warning)
            << "SHORTCUTS.md is missing. Please ensure it is present in the application directory."
            << "WARNING SHORTCUTS.md is missing.";
        QTest::newRow("shortcuts not UTF-8")
            << Doc::Shortcuts << "latin-1" << int(QMessageBox::Critical)
            << "An error occurred while reading the shortcuts file: " + badByte << "ERROR Error occurred: " + badByte;
        // A folder stands at the document's own path, so something exists there but cannot be read
        // as a file. This must be reported as an error and not as a missing document.
        QTest::newRow("shortcuts path is a folder")
            << Doc::Shortcuts << "folder" << int(QMessageBox::Critical)
            << "An error occurred while reading the shortcuts file: Is a directory" << "ERROR Error occurred: Is a directory";
        // The licence dialog reports failures in the log only, so its rows expect no box and leave
        // the text empty.
        QTest::newRow("licence missing") << Doc::License << "no file" << int(QMessageBox::NoIcon) << ""
                                         << "WARNING EULA.md is missing.";
        QTest::newRow("licence without docs folder") << Doc::License << "no folder" << int(QMessageBox::NoIcon) << ""
                                                     << "WARNING EULA.md is missing.";
        QTest::newRow("licence not UTF-8") << Doc::License << "latin-1" << int(QMessageBox::NoIcon) << ""
                                           << "ERROR Error occurred: " + badByte;
    }
    void documentFails() {
        QFETCH(Doc, which);
        QFETCH(QString, setup);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(QString, logged);
        TempWorkdir dir;
        const QString path = which == Doc::Shortcuts ? "docs/SHORTCUTS.md" : "docs/licenses/EULA.md";
        if (setup == "no file") QVERIFY(QDir().mkpath("docs/licenses"));
        // The blank after the escape also ends it for the compiler; a hexadecimal digit there
        // would be taken into the same escape.
        if (setup == "latin-1") dir.writeFile(path, "Caf\xE9 au lait\n");
        if (setup == "folder") QVERIFY(QDir().mkpath(path));
        FakePrompts prompts;
        LogCapture log;
        QStringList loggedBeforeBox;
        // Copies the log at the moment a box is raised, which later shows whether the line was
        // written before or after it. It must be set before build, since the box appears during
        // construction.
        prompts.beforeMessage = [&](const prompts::Message&) { loggedBeforeBox = log.messages(); };
        auto dialog = build(which);

        QStringList lines;
        for (const LogRecord& r : log.records()) lines << levelName(r.level) + " " + r.message;
        QCOMPARE(lines.size(), 1);
        // Only the start is compared, so a row may give the beginning of a longer line. The count
        // above makes sure that nothing else was logged.
        QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
        if (icon == int(QMessageBox::NoIcon)) {
            QVERIFY(prompts.calls.isEmpty());
        } else {
            QCOMPARE(prompts.messages().size(), 1);
            const auto& box = prompts.lastMessage();
            QCOMPARE(int(box.icon), icon);
            QCOMPARE(box.title, icon == int(QMessageBox::Warning) ? QStringLiteral("Warning") : QStringLiteral("Error"));
            QVERIFY2(box.text.startsWith(text), qPrintable(box.text));
            // The box belongs to the dialog that is being built, although the caller has not
            // received that dialog yet.
            QCOMPARE(box.parent, dialog.get());
            QVERIFY(loggedBeforeBox.isEmpty());  // the line follows the box
        }
        // The dialog is still there to be shown, empty.
        QVERIFY(!dialog->text_edit);
        // A failed read must leave no half-built content: neither a layout nor any child widget.
        // The title is set all the same, as the last check shows.
        QVERIFY(!dialog->layout());
        QVERIFY(dialog->findChildren<QWidget*>().isEmpty());
        QCOMPARE(dialog->windowTitle(), which == Doc::Shortcuts ? QStringLiteral("Shortcuts")
                                                                : QStringLiteral("License Agreement"));
    }
};

QTEST_MAIN(TestInfoDialogs)
#include "tst_info_dialogs.moc"
