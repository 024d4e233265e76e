/*
 * Works the settings page through its widgets and checks what reaches the settings file, the log,
 * the message boxes and the window around it. One group of tests builds a Page, where a
 * RecordingHost notes the page's requests instead of carrying them out; the tests on restarting,
 * the window's own size and the drawn tick use the real main window through MainWindowFixture. The
 * fake prompts answer boxes from a queue, so answers are lined up before the click or call that
 * needs them. Saving and key checks have finished when that click or call returns, and results can
 * be compared at once.
 */
#include "app/core/settings_record.h"
#include "app/resources.h"
#include "platform/net_settings.h"
#include "settings_page/settings.h"
#include "support/core/colour_contrast.h"
#include "support/core/fake_http_server.h"
#include "support/core/hostile_settings.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"
#include "support/main_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tess;
using namespace tess::test;

namespace {

// The window around the page, as far as the page sees it.
class RecordingHost : public SettingsHost {
public:
    QWidget* hostWidget() override { return &widget; }
    QString currentTheme() const override { return theme; }
    // Keeps the theme as well as noting the call, so that currentTheme agrees with what was last
    // applied.
    void applyTheme(const QString& t) override {
        theme = t;
        calls << "theme:" + t;
    }
    // Only noted: the theme field stays as it is, so a test that needs another theme sets the
    // field itself.
    void switchTheme() override { calls << QStringLiteral("switch"); }
    void changeUiLanguage(const QString& file) override { calls << "language:" + file; }
    void fixWindowSize(int w, int h) override { calls << QStringLiteral("size:%1x%2").arg(w).arg(h); }
    QSize availableScreenSize() const override { return screen; }
    bool licenseInfoShown() const override { return noticeShown; }
    // Does not set noticeShown; a test that needs the notice to count as shown sets that field
    // itself.
    void checkAndShowLicense() override { calls << QStringLiteral("notice"); }
    // A default Status is a success, so with this host a Yes to the restart question gets as far
    // as restartApplication.
    Status checkRestart() const override { return {}; }
    bool restartApplication() override {
        calls << QStringLiteral("restart");
        return true;
    }

    QWidget widget;
    QString theme = QStringLiteral("dark");
    // Large enough that the default size and the sizes typed in the ordinary tests are not
    // reduced; tests of the fitting pass a smaller screen.
    QSize screen{1920, 1040};
    bool noticeShown = false;
    QStringList calls;
};

// Counts the paint events a widget receives while it is disabled.
class PaintWatch : public QObject {
public:
    // The filter sits on the watched widget only. Qt drops it by itself when this object is
    // destroyed.
    explicit PaintWatch(QWidget* watched) : m_watched(watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override {
        // The state is read when the paint event arrives, before the widget handles it. Returning
        // false passes the event on, so watching does not stop the painting it counts.
        if (object == m_watched && event->type() == QEvent::Paint && !m_watched->isEnabled()) ++whileDisabled;
        return false;
    }
    int whileDisabled = 0;

private:
    // Not owned; the widget has to outlive the last event seen here.
    QWidget* m_watched;
};

const QByteArray KEYS = R"({"show_license": false, "google_cloud_api_key": "G-SECRET", "sapling_api_key": " S-SECRET "})";

// One settings page with its scratch directory, log, prompts and host. The constructor sets the
// scene in a fixed order, because Settings reads the file and fits the stored size while it is
// being constructed.
struct Page {
    explicit Page(const QByteArray& file = KEYS, QSize screen = QSize(1920, 1040)) {
        // A null array means that there is no settings file; an empty one would write a file of
        // zero bytes.
        if (!file.isNull()) dir.writeFile(settings::SETTINGS_FILE, file);
        // Has to precede the construction of the page: set afterwards, the stored size would
        // already have been fitted to the default screen.
        host.screen = screen;
        page = std::make_unique<Settings>(&host);
    }
    // Reads the disk on each call, so a copy taken before a save can be compared with the state
    // after it.
    QByteArray file() const { return dir.readFile(settings::SETTINGS_FILE); }
    // Only fills the two fields; the texts are judged when the page is saved.
    void setSize(const QString& w, const QString& h) {
        page->window_width_input->setText(w);
        page->window_height_input->setText(h);
    }
    void clickSave() { QTest::mouseClick(page->save_button, Qt::LeftButton); }
    // Looks through everything logged and shown so far, so it belongs after the actions of a test.
    // A failing QVERIFY2 leaves only this helper: the test is marked as failed, but its next lines
    // still run.
    void noSecretShown() const {
        for (const QString& m : log.messages()) QVERIFY2(!m.contains(QStringLiteral("SECRET")), qPrintable(m));
        for (const auto& c : prompts.calls) QVERIFY2(!c.text.contains(QStringLiteral("SECRET")), qPrintable(c.text));
    }

    // Members are destroyed from the last to the first. The page goes first, while the host it
    // points to, the prompts and the log still exist, and the scratch directory goes last.
    TempWorkdir dir;
    LogCapture log;
    FakePrompts prompts;
    RecordingHost host;
    std::unique_ptr<Settings> page;
};

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this once before the first test, so the embedded files are in place when the
    // first page is built.
    void initTestCase() { registerResources(); }

    void gridLayout() {
        Page p;
        QGridLayout* g = p.page->settings_layout;
        QCOMPARE(p.page->layout(), g);
        // Rows 0 to 11, the last one for the status label. The five columns come from that label
        // too: it starts in column 1 and spans four, which reaches column 4.
        QCOMPARE(g->rowCount(), 12);
        QCOMPARE(g->columnCount(), 5);
        const QList<QPair<QWidget*, QPair<int, int>>> cells = {
            {p.page->settings_label, {0, 0}}, {p.page->show_license_label, {1, 0}},
            {p.page->show_license_checkbox, {1, 1}}, {p.page->language_ui_label, {2, 0}},
            {p.page->language_ui_combobox, {2, 1}}, {p.page->table_theme_label, {3, 0}},
            {p.page->table_theme_button, {3, 1}}, {p.page->window_size_label, {4, 0}},
            {p.page->window_width_input, {4, 1}}, {p.page->window_height_input, {4, 2}},
            {p.page->sapling_api_key_label, {5, 0}}, {p.page->sapling_api_key_input, {5, 1}},
            {p.page->sapling_api_key_toggle_button, {5, 2}}, {p.page->sapling_api_key_validate_button, {6, 1}},
            {p.page->sapling_api_key_status, {6, 2}}, {p.page->google_cloud_api_key_label, {7, 0}},
            {p.page->google_cloud_api_key_input, {7, 1}}, {p.page->google_cloud_api_key_toggle_button, {7, 2}},
            {p.page->google_cloud_api_key_validate_button, {8, 1}}, {p.page->google_cloud_api_key_status, {8, 2}}};
        // Each of these widgets must fill exactly one cell; the two that span several columns are
        // checked separately below.
        for (const auto& [widget, cell] : cells) {
            int row, column, rowSpan, columnSpan;
            g->getItemPosition(g->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QPair(row, column), cell);
            QCOMPARE(QPair(rowSpan, columnSpan), QPair(1, 1));
        }
        int row, column, rowSpan, columnSpan;
        g->getItemPosition(g->indexOf(p.page->save_button), &row, &column, &rowSpan, &columnSpan);
        // The button covers columns 0 to 3 of row 10.
        QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({10, 0, 4}));
        g->getItemPosition(g->indexOf(p.page->status_label), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QList<int>({row, column, columnSpan}), QList<int>({11, 1, 4}));
        // Row 9 holds a spacer between the key rows and the save button.
        QVERIFY(g->itemAtPosition(9, 0)->spacerItem());
        QCOMPARE(p.page->save_button->text(), QStringLiteral("Save Changes"));
        QCOMPARE(p.page->sapling_api_key_validate_button->text(), QStringLiteral("Validate API Key"));
        QCOMPARE(p.page->window_width_input->placeholderText(), QStringLiteral("Width"));
        QCOMPARE(p.page->google_cloud_api_key_input->placeholderText(), QStringLiteral("Enter API Key"));
        QVERIFY(p.page->status_label->text().isEmpty());
    }

    // Each eye button switches the echo mode of its own field and leaves the other field hidden.
    // Clicking one twice returns to the hidden state, which shows that it toggles and does not
    // just reveal.
    void eyeButtonsToggleTheirOwnKey() {
        Page p;
        p.page->show();
        QLineEdit* sapling = p.page->sapling_api_key_input;
        QLineEdit* cloud = p.page->google_cloud_api_key_input;
        QToolButton* eye = p.page->sapling_api_key_toggle_button;
        QCOMPARE(sapling->echoMode(), QLineEdit::Password);
        QCOMPARE(cloud->echoMode(), QLineEdit::Password);
        QVERIFY(eye->styleSheet().contains(QStringLiteral("QToolButton:hover { border-image: url(:assets/images/eye.png)")));
        QCOMPARE(eye->size(), QSize(32, 32));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(sapling->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->styleSheet(), QStringLiteral("border-image: url(:assets/images/eye-off.png);"));
        QCOMPARE(cloud->echoMode(), QLineEdit::Password);
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(sapling->echoMode(), QLineEdit::Password);
        // The second click sets a plain rule with the open eye; the hover rule of the opening
        // style sheet does not come back.
        QCOMPARE(eye->styleSheet(), QStringLiteral("border-image: url(:assets/images/eye.png);"));
        QTest::mouseClick(p.page->google_cloud_api_key_toggle_button, Qt::LeftButton);
        QCOMPARE(cloud->echoMode(), QLineEdit::Normal);
        QCOMPARE(sapling->echoMode(), QLineEdit::Password);
    }

    void themeAndLanguageGoToTheWindow() {
        Page p;
        // Loading has already noted calls of its own, which would spoil the comparison of the
        // whole list below.
        p.host.calls.clear();
        QTest::mouseClick(p.page->table_theme_button, Qt::LeftButton);
        p.page->handle_language_change(0);
        // A combo box reports -1 when nothing is selected. No language belongs to it, so the
        // window must not be asked for one.
        p.page->handle_language_change(-1);
        p.page->language_ui_combobox->setCurrentIndex(0);  // already current: no change
        // Exactly one language call, from index 0. The double colon is the note's own separator
        // followed by the colon of the resource path.
        QCOMPARE(p.host.calls, QStringList({"switch", "language::locales/en_US.qm"}));
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE + ".bak"));
    }

    void loadedLabels_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("sapling");
        QTest::addColumn<QString>("cloud");
        QTest::newRow("both keys") << KEYS << "Loaded" << "Loaded";
        QTest::newRow("empty and absent") << QByteArray(R"({"sapling_api_key": ""})") << "Not Loaded" << "Not Loaded";
        // The label depends on the key being non-empty, not on its content: keys are not trimmed,
        // so a single blank counts as loaded.
        QTest::newRow("blank key counts") << QByteArray(R"({"google_cloud_api_key": " "})") << "Not Loaded" << "Loaded";
        QTest::newRow("no file") << QByteArray() << "Not Loaded" << "Not Loaded";
    }

    void loadedLabels() {
        QFETCH(QByteArray, file);
        QFETCH(QString, sapling);
        QFETCH(QString, cloud);
        Page p(file);
        // The labels are set during loading and tell only whether a key is present; no service has
        // been asked about it.
        QCOMPARE(p.page->sapling_api_key_status->text(), sapling);
        QCOMPARE(p.page->google_cloud_api_key_status->text(), cloud);
        p.noSecretShown();
    }

    void loadFillsControls() {
        Page p(R"({"show_license": false, "theme": "light", "window_size": {"width": 1200}, "sapling_api_key": " S-SECRET "})");
        QVERIFY(!p.page->show_license_checkbox->isChecked());
        QCOMPARE(p.page->window_width_input->text(), QStringLiteral("1200"));
        // The file gives only a width, so the height is the fallback 680.
        QCOMPARE(p.page->window_height_input->text(), QStringLiteral("680"));
        QCOMPARE(p.page->window_size, (WindowSize{1200, 680}));
        QCOMPARE(p.page->sapling_api_key_input->text(), QStringLiteral(" S-SECRET "));
        QCOMPARE(p.page->language_ui_combobox->currentText(), QStringLiteral("English"));
        // The whole list is compared: loading applies the theme but neither resizes the window nor
        // changes the language nor brings up the notice.
        QCOMPARE(p.host.calls, QStringList{"theme:light"});
        QVERIFY(p.log.contains(LogLevel::Info, QStringLiteral("Window Size - Width: 1200, Height: 680")));
        p.noSecretShown();
    }

    // A size in the file that a user could not have typed is not taken either.
    void storedSizeIsValidated() {
        Page p(R"({"window_size": {"width": 200, "height": 100}})");
        // Too small a size is replaced by the fallback and not raised to the minimum: 200 x 100
        // gives 1080 x 680 and not 800 x 600.
        QCOMPARE(p.page->window_size, (WindowSize{1080, 680}));
        QCOMPARE(p.page->window_width_input->text(), QStringLiteral("1080"));
    }

    void missingFileIsNotWritten() {
        Page p(QByteArray{});
        QVERIFY(p.page->show_license_checkbox->isChecked());
        QCOMPARE(p.page->window_width_input->text(), QStringLiteral("1080"));
        // A missing file leaves a log line but no box, since no stored value was lost.
        QVERIFY(p.log.containsPrefix(LogLevel::Error, QStringLiteral("Error loading settings file: ")));
        // Loading alone creates no file; the fallback values live only in the controls until the
        // user saves.
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
        QCOMPARE(p.prompts.count(FakePrompts::Kind::Message), 0);
    }

    void brokenFileIsKeptAndReported_data() {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("not JSON") << QByteArray(R"({"sapling_api_key": "S-SECRET", oops)");
        // Copying a size nested this deep overflowed the stack.
        QTest::newRow("size nested too deep")
            << deeplyNestedSettings("window_size").replace("HOSTILE-KEY", "S-SECRET");
    }

    // An unreadable file may hold the user's keys: it is kept aside and the user is told.
    void brokenFileIsKeptAndReported() {
        QFETCH(QByteArray, broken);
        Page p(broken);
        // The page moved the file aside while it was being constructed, so the backup is there
        // before the test does anything else.
        QCOMPARE(p.dir.readFile(settings::SETTINGS_FILE + ".bak"), broken);
        QVERIFY(!QFile::exists(settings::SETTINGS_FILE));
        // Unlike a missing file, a broken one is reported in a box, and only once.
        QCOMPARE(p.prompts.count(FakePrompts::Kind::Message), 1);
        QCOMPARE(p.prompts.lastMessage().title, QStringLiteral("Warning"));
        QCOMPARE(p.prompts.lastMessage().icon, QMessageBox::Warning);
        QVERIFY(p.prompts.lastMessage().text.contains(QStringLiteral("settings/settings.json.bak")));
        QCOMPARE(p.page->sapling_api_key_status->text(), QStringLiteral("Not Loaded"));
        p.noSecretShown();
        // Saving writes a new file and leaves the backup alone.
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        // The new file starts from the fallback values, hence the true here; nothing is rescued
        // from the broken text.
        QVERIFY(p.file().startsWith("{\r\n    \"show_license\": true,"));
        QCOMPARE(p.dir.readFile(settings::SETTINGS_FILE + ".bak"), broken);
    }

    // The parsing rules are tested on their own elsewhere. These rows show that the page passes
    // the texts on unchanged and puts its own prefix before the message.
    void sizeChecksOnSave_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("warning");  // empty: saved
        QTest::newRow("blanks around") << " 1200 " << "700" << "";
        QTest::newRow("smallest") << "800" << "600" << "";
        QTest::newRow("narrow") << "799" << "600" << "Invalid Size: Width and Height must be at least 800x600.";
        QTest::newRow("low") << "800" << "599" << "Invalid Size: Width and Height must be at least 800x600.";
        QTest::newRow("negative") << "-900" << "700" << "Invalid Size: Width and Height must be at least 800x600.";
        QTest::newRow("empty") << "" << "700" << "Invalid Size: Width and Height cannot be empty.";
        QTest::newRow("blank") << "1200" << "  " << "Invalid Size: Width and Height cannot be empty.";
        QTest::newRow("letter") << "12a" << "700" << "Invalid Size: '12a' is not a whole number.";
    }

    void sizeChecksOnSave() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, warning);
        Page p;
        // Compared after a refused save to show that not a byte of the file changed.
        const QByteArray before = p.file();
        p.host.calls.clear();
        p.setSize(width, height);
        // Meant for the restart question, which appears only once the size has been accepted and
        // the file written.
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        const auto box = p.prompts.lastMessage();
        if (!warning.isEmpty()) {
            QCOMPARE(box.text, warning);
            QCOMPARE(box.title, QStringLiteral("Warning"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(p.file(), before);
            // The check comes before any effect: a refused size leaves the window alone as well as
            // the file.
            QVERIFY(p.host.calls.isEmpty());
            QCOMPARE(p.page->window_width_input->text(), width);  // kept as typed
            return;
        }
        // The expected size comes from the same validator, so the row with blanks round the number
        // compares against 1200 x 700.
        const WindowSize size = *page_settings::validateWindowSize(width, height);
        // The window takes the new size at once and does not wait for a restart. It is the only
        // call, as the question is answered with No and the licence box was not changed.
        QCOMPARE(p.host.calls, QStringList{QStringLiteral("size:%1x%2").arg(size.width).arg(size.height)});
        QCOMPARE(p.page->window_size, size);
        const auto record = settings::load_settings();
        QCOMPARE(record["window_size"]["width"].get<int>(), size.width);
        // The last box is the restart question, so no warning or error followed it.
        QCOMPARE(box.title, QStringLiteral("Restart Application"));
    }

    void saveWritesTheWholeRecord() {
        // Starts from a record with an unknown member and without most known ones. The saved file
        // has exactly the six known members, so extra is dropped and the absent ones are filled
        // in.
        Page p(R"({"ui_language": "English", "extra": 1})");
        p.page->sapling_api_key_input->setText(QStringLiteral(" S-SECRET "));
        p.page->google_cloud_api_key_input->setText(QStringLiteral("G-SECRET"));
        p.page->show_license_checkbox->setChecked(false);
        // Set on the host behind the page's back: saving asks the window for the current theme and
        // does not reuse the one it loaded.
        p.host.theme = QStringLiteral("light");
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        QCOMPARE(p.file(), QByteArray("{\r\n"
                                      "    \"show_license\": false,\r\n"
                                      "    \"ui_language\": \"English\",\r\n"
                                      "    \"theme\": \"light\",\r\n"
                                      "    \"window_size\": {\r\n"
                                      "        \"width\": 1080,\r\n"
                                      "        \"height\": 680\r\n"
                                      "    },\r\n"
                                      "    \"google_cloud_api_key\": \"G-SECRET\",\r\n"
                                      "    \"sapling_api_key\": \" S-SECRET \"\r\n"
                                      "}"));
        const QFile::Permissions perms = QFile::permissions(settings::SETTINGS_FILE);
        // The file now holds both keys, so group and others must not be able to read it.
        QCOMPARE(perms & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const auto box = p.prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.text, QStringLiteral("Your settings have been saved successfully. Do you want to restart the application now?"));
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
        // Saving alone starts nothing; the restart depends on the answer to the box.
        QVERIFY(!p.host.calls.contains("restart"));
        p.noSecretShown();
    }

    void restartOnlyOnYes() {
        Page p;
        p.prompts.answerMessage(QMessageBox::Yes);
        p.clickSave();
        // The restart comes after every other call of the save, so the window has been updated and
        // the file written by then.
        QCOMPARE(p.host.calls.last(), QStringLiteral("restart"));
    }

    void saveFailureIsReported() {
        Page p;
        // Done after the page has loaded, so that only the save fails. With the directory gone the
        // file cannot be written.
        QDir().rmdir(QStringLiteral("settings"));
        QFile::remove(settings::SETTINGS_FILE);
        QDir(QStringLiteral("settings")).removeRecursively();
        p.clickSave();
        QVERIFY(p.log.containsPrefix(LogLevel::Error, QStringLiteral("Error saving settings: ")));
        const auto box = p.prompts.lastMessage();
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.text.startsWith(QStringLiteral("An error occurred while saving the settings: ")));
        // The error box takes the place of the restart question; a restart now would lose what the
        // user typed.
        QVERIFY(!p.host.calls.contains(QStringLiteral("restart")));
    }

    // The notice at start-up writes its own choice into the file; saving the page keeps it unless
    // the user changed the page's box.
    void licenceChoiceOfTheNoticeSurvivesSave() {
        // The page loads true, and then the file is changed to false behind it. The box still
        // shows what was loaded, so the user did not touch it and the stored false wins.
        Page p(R"({"show_license": true})");
        p.dir.writeFile(settings::SETTINGS_FILE, R"({"show_license": false})");
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        QCOMPARE(settings::load_settings()["show_license"].get<bool>(), false);
        // The box follows the stored choice. Otherwise the next save would take the difference for
        // a change made by the user.
        QVERIFY(!p.page->show_license_checkbox->isChecked());
        QVERIFY(!p.host.calls.contains(QStringLiteral("notice")));
        // A change on the page itself wins.
        p.page->show_license_checkbox->setChecked(true);
        p.dir.writeFile(settings::SETTINGS_FILE, R"({"show_license": false})");
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        QCOMPARE(settings::load_settings()["show_license"].get<bool>(), true);
    }

    void noticeComesUpOnceWhenSwitchedOn() {
        Page p;
        // The file says false, so this switches the notice on, and the save should bring it up at
        // once.
        p.page->show_license_checkbox->setChecked(true);
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        QVERIFY(p.host.calls.contains(QStringLiteral("notice")));
        p.host.calls.clear();
        // The host now reports the notice as shown. The second save, with the box still ticked,
        // must not ask for it again.
        p.host.noticeShown = true;
        p.prompts.answerMessage(QMessageBox::No);
        p.clickSave();
        QVERIFY(!p.host.calls.contains(QStringLiteral("notice")));
    }

    // Three outcomes are kept apart. A refusal, 403 for the grammar service and 400 for the cloud
    // one, means a bad key and gives a warning. A 429, a 500, an unreadable body or a failed
    // connection says nothing about the key, so the label reads Error and not Invalid.
    void validateButtons_data() {
        QTest::addColumn<bool>("grammar");
        QTest::addColumn<QString>("answer");  // status:body, or "closed"
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("boxTitle");  // empty: no box
        QTest::newRow("grammar valid") << true << "200:{}" << "Valid" << "";
        QTest::newRow("grammar refused") << true << "403:{}" << "Invalid" << "Warning";
        QTest::newRow("grammar 500") << true << "500:{}" << "Error" << "Error";
        QTest::newRow("cloud valid") << false << R"(200:{"data":{}})" << "Valid" << "";
        QTest::newRow("cloud refused") << false << "400:{}" << "Invalid" << "Warning";
        QTest::newRow("cloud 429") << false << "429:{}" << "Error" << "Error";
        // A success status is not enough: the body has to be readable before the key counts as
        // valid.
        QTest::newRow("cloud not JSON") << false << "200:<html>" << "Error" << "Error";
        QTest::newRow("cloud closed port") << false << "closed" << "Error" << "Connection Error";
    }

    void validateButtons() {
        QFETCH(bool, grammar);
        QFETCH(QString, answer);
        QFETCH(QString, label);
        QFETCH(QString, boxTitle);
        Page p;
        FakeHttpServer server;
        useLoopbackNetwork();  // a closed port unless the fake takes over below
        if (answer != "closed") {
            // Comes after useLoopbackNetwork, which would otherwise put the closed port back. Both
            // services share one fake, so the grammar flag only decides which button is clicked.
            netSettings().grammarBaseUrl = netSettings().translationBaseUrl = server.url(QString()).toString();
            // Split at the first colon only, since the body may hold more: the cloud valid row
            // gives the status 200 and a body with two colons of its own.
            const int colon = answer.indexOf(':');
            server.enqueue(FakeReply::json(answer.left(colon).toInt(), answer.mid(colon + 1).toUtf8()));
        }
        QTest::mouseClick(grammar ? p.page->sapling_api_key_validate_button : p.page->google_cloud_api_key_validate_button,
                          Qt::LeftButton);
        QCOMPARE((grammar ? p.page->sapling_api_key_status : p.page->google_cloud_api_key_status)->text(), label);
        // A valid key is confirmed by the label alone; each other outcome adds exactly one box.
        QCOMPARE(p.prompts.count(FakePrompts::Kind::Message), boxTitle.isEmpty() ? 0 : 1);
        if (!boxTitle.isEmpty()) {
            QCOMPARE(p.prompts.lastMessage().title, boxTitle);
            // The box belongs to the page that asked, not to the window around it.
            QCOMPARE(p.prompts.lastMessage().parent, p.page.get());
        }
        // Addresses tend to end up in logs, so the key must not be part of the request path.
        for (const auto& r : server.requests()) QVERIFY(!r.path.contains("SECRET"));
        p.noSecretShown();
    }

    // The check other pages call: the box is shown before the false result comes back.
    void verifyForAnotherPage() {
        Page p;
        useLoopbackNetwork();
        // The key is passed in and not taken from the field. No fake server is set up, so the
        // connection fails and the result is false.
        QVERIFY(!p.page->verify_sapling_api_key(QStringLiteral("S-SECRET")));
        QCOMPARE(p.prompts.lastMessage().title, QStringLiteral("Connection Error"));
        QCOMPARE(p.prompts.lastMessage().icon, QMessageBox::Critical);
        QVERIFY(p.log.containsPrefix(LogLevel::Error, QStringLiteral("Connection error: ")));
        QCOMPARE(p.page->sapling_api_key_status->text(), QStringLiteral("Loaded"));  // labels untouched
        p.noSecretShown();
    }

    // A restart is an orderly end of the run first: the exit question, the working databases
    // closed and removed, and only then the new process.
    void restartEndsTheRunFirst() {
        MainWindowFixture f;
        bool databaseGoneAtStart = false;
        // Runs at the moment the new process would start. Looking at the databases inside it
        // proves the order; after save_settings returns one could see only that both things had
        // happened.
        f->start_new_instance = [&] {
            ++f.newInstances;
            databaseGoneAtStart = !QFile::exists(QStringLiteral("databases/tm.db")) && !f->conn.isOpen();
            return true;
        };
        // Answers are used in the order in which they are queued, so the two lines must follow the
        // order of the boxes.
        f.prompts.answerMessage(QMessageBox::Yes);  // restart now?
        f.prompts.answerMessage(QMessageBox::Yes);  // exit?
        f->settings->save_settings();
        // The exit question is the last box, so no error followed it.
        QCOMPARE(f.prompts.messages().at(f.prompts.messages().size() - 1).title, QStringLiteral("Confirm Exit"));
        QCOMPARE(f.newInstances, 1);
        QVERIFY(databaseGoneAtStart);
        // The fixture records the exit code instead of ending the test process. One entry means
        // that the run was ended once.
        QCOMPARE(f.exitCodes, QList<int>{0});
    }

    // Declining the exit undoes the whole restart: no process is started, no exit is recorded and
    // the database connection stays open.
    void declinedExitCancelsTheRestart() {
        MainWindowFixture f;
        f.prompts.answerMessage(QMessageBox::Yes);  // restart now?
        f.prompts.answerMessage(QMessageBox::No);   // exit?
        f->settings->save_settings();
        QCOMPARE(f.newInstances, 0);
        QVERIFY(f.exitCodes.isEmpty());
        QVERIFY(f->conn.isOpen());
        // The request is withdrawn as well and not left pending for a later exit.
        QVERIFY(!f->restart_requested);
    }

    // A program that cannot start again is found before the run ends: no exit question, the
    // working databases stay, the settings stay saved, and the user is told.
    void restartThatCannotStartIsCancelled() {
        MainWindowFixture f;
        // There is no such file in the scratch directory, so the check made after the Yes finds
        // nothing to start.
        f->restart_command.program = QStringLiteral("gone/tessaroven");
        // One answer is enough, as the exit question must not come up.
        f.prompts.answerMessage(QMessageBox::Yes);  // restart now?
        f->settings->save_settings();
        const auto box = f.prompts.lastMessage();
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("An error occurred while saving the settings: The program cannot be "
                                                    "started again: 'gone/tessaroven'")),
                 qPrintable(box.text));
        // All boxes are searched and not just the last one, which is the error.
        for (const auto& m : f.prompts.messages()) QVERIFY(m.title != QStringLiteral("Confirm Exit"));
        QVERIFY(f.log.containsPrefix(LogLevel::Error, QStringLiteral("Error saving settings: The program cannot be started")));
        QCOMPARE(f.newInstances, 0);
        QVERIFY(f.exitCodes.isEmpty());
        QVERIFY(f->conn.isOpen());
        QVERIFY(QFile::exists(QStringLiteral("databases/tm.db")));
        // Saving comes before the restart check, so a failed restart does not take the settings
        // back.
        QVERIFY(settings::load_settings().contains("sapling_api_key"));  // the whole record was saved
    }

    // Should the start fail after the check all the same, the user is told before the window goes
    // (that the box stays open is walked under a real event loop in tst_failed_restart), and the
    // run ends as a failure.
    void startFailingAfterTheCheckIsExplained() {
        MainWindowFixture f;
        bool databaseGoneAtStart = false;
        f->start_new_instance = [&] {
            databaseGoneAtStart = !QFile::exists(QStringLiteral("databases/tm.db")) && !f->conn.isOpen();
            // Reports a failed start. By now the databases are closed and removed, so the run
            // cannot go on and has to end.
            return false;
        };
        f.prompts.answerMessage(QMessageBox::Yes);  // restart now?
        f.prompts.answerMessage(QMessageBox::Yes);  // exit?
        f->settings->save_settings();
        QStringList titles;
        for (const auto& m : f.prompts.messages()) titles << m.title;
        // The order matters: the error comes after the exit was confirmed, which is the earliest
        // point at which the start can fail.
        QCOMPARE(titles, (QStringList{"Restart Application", "Confirm Exit", "Error"}));
        const auto box = f.prompts.lastMessage();
        QCOMPARE(box.icon, QMessageBox::Critical);
        const QString why = QStringLiteral("the program could not be started again. The settings are saved; close this "
                                           "message, then start the program again.");
        QCOMPARE(box.text, QStringLiteral("An error occurred while saving the settings: ") + why);
        // Its parent is the main window, which must therefore still exist while the box is shown.
        QCOMPARE(box.parent, &f.window());
        QVERIFY(f.log.contains(LogLevel::Error, QStringLiteral("Error saving settings: ") + why));
        QVERIFY(databaseGoneAtStart);
        // The exit code 1 tells this end from the orderly restart, which ends with 0.
        QCOMPARE(f.exitCodes, QList<int>{1});
    }

    // Sizes never exceed the screen's available area: a stored one is fitted with a log line, a
    // typed one with a box, and the fitted size is what the page keeps, shows and saves.
    void sizeFitsTheScreen_data() {
        // The rows assume the 1366 x 728 screen that the test passes to Page. An invalid typed
        // size marks a row whose size comes from the file.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("typed");  // invalid: nothing typed
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("stored huge") << QByteArray(R"({"window_size": {"width": 100000, "height": 100000}})") << QSize()
                                     << QSize(1366, 728);
        QTest::newRow("stored too wide") << QByteArray(R"({"window_size": {"width": 10800, "height": 680}})") << QSize()
                                         << QSize(1366, 680);
        QTest::newRow("stored fits") << QByteArray(R"({"window_size": {"width": 1366, "height": 728}})") << QSize()
                                     << QSize(1366, 728);
        QTest::newRow("typed huge") << KEYS << QSize(100000, 100000) << QSize(1366, 728);
        QTest::newRow("typed too high") << KEYS << QSize(900, 5000) << QSize(900, 728);
        QTest::newRow("typed fits") << KEYS << QSize(1200, 700) << QSize(1200, 700);
    }
    void sizeFitsTheScreen() {
        QFETCH(QByteArray, file);
        QFETCH(QSize, typed);
        QFETCH(QSize, fitted);
        Page p(file, QSize(1366, 728));
        // A default QSize is -1 x -1 and so not valid, which is how the stored rows are
        // recognised.
        const bool typing = typed.isValid();
        if (typing) {
            p.setSize(QString::number(typed.width()), QString::number(typed.height()));
            // When the typed size fits there is no size box. This Ok then answers the restart
            // question and the No stays unused; Ok is not Yes, so nothing restarts.
            p.prompts.answerMessage(QMessageBox::Ok);  // the size box, should there be one
            p.prompts.answerMessage(QMessageBox::No);  // restart now?
            p.clickSave();
        }
        const WindowSize expected{fitted.width(), fitted.height()};
        QCOMPARE(p.page->window_size, expected);
        QCOMPARE(p.page->window_width_input->text(), QString::number(fitted.width()));
        QCOMPARE(p.page->window_height_input->text(), QString::number(fitted.height()));
        const bool reduced = typing && typed != fitted;
        // A stored size brings up no box. A typed one brings the restart question, and one more
        // box before it when the size was reduced: two for 100000 x 100000, one for 1200 x 700.
        QCOMPARE(p.prompts.count(FakePrompts::Kind::Message), typing ? (reduced ? 2 : 1) : 0);
        if (reduced) {
            // The size box comes before the restart question, so it is the first and not the last
            // message.
            const auto box = p.prompts.messages().first();
            QCOMPARE(box.title, QStringLiteral("Info"));
            QCOMPARE(box.text, page_settings::sizeFittedText({typed.width(), typed.height()}, expected));
        }
        // Two zeros in a row tell the oversized files apart: 100000 and 10800 contain them, while
        // the fitting 1366 x 728 does not. Only a reduced stored size is logged as a warning.
        QCOMPARE(p.log.containsPrefix(LogLevel::Warning, QStringLiteral("The window size ")), !typing && file.contains("00"));
        if (!typing) return;
        QVERIFY(p.host.calls.contains(QStringLiteral("size:%1x%2").arg(fitted.width()).arg(fitted.height())));
        // Read from the file, so it is the fitted size that was saved and not the one typed.
        QCOMPARE(settings::windowWidth(settings::load_settings()), fitted.width());
        QCOMPARE(settings::windowHeight(settings::load_settings()), fitted.height());
    }

    // The window fits whatever size it is given to its screen, never below 800 x 600.
    void windowTakesAFittingSize() {
        MainWindowFixture f(R"({"show_license": false, "window_size": {"width": 100000, "height": 100000}})");
        // The real screen differs from machine to machine, so the expected size is worked out from
        // it and not written down.
        const QSize screen = f->availableScreenSize();
        QVERIFY(screen.isValid());
        // On a 640 x 480 screen this gives 800 x 600, since the minimum outranks the screen.
        const QSize expected(std::max(800, screen.width()), std::max(600, screen.height()));
        // Minimum and maximum are equal, which is how the window is kept from being resized by
        // hand.
        QCOMPARE(f->minimumSize(), expected);
        QCOMPARE(f->maximumSize(), expected);
        // Only the width is too large. The height of 600 is the smallest allowed and fits whatever
        // the screen, so it has to stay as it is.
        f->fixWindowSize(50000, 600);
        QCOMPARE(f->maximumSize(), QSize(expected.width(), 600));
        QVERIFY(f.log.containsPrefix(LogLevel::Warning, QStringLiteral("The window size 50000 x 600 does not fit the screen")));
    }

    // The key check waits for its answer without taking input, but the window goes on painting,
    // with the button disabled and a busy cursor until the answer is in.
    void validationShowsTheWait_data() {
        QTest::addColumn<bool>("grammar");
        QTest::newRow("grammar key") << true;
        QTest::newRow("cloud key") << false;
    }
    void validationShowsTheWait() {
        QFETCH(bool, grammar);
        Page p;
        // The widget needs a real size and has to be on screen, because Qt sends no paint events
        // to hidden widgets.
        p.host.widget.resize(1000, 700);
        p.page->resize(1000, 700);
        p.host.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.host.widget));
        FakeHttpServer server;
        useLoopbackNetwork();
        netSettings().grammarBaseUrl = netSettings().translationBaseUrl = server.url(QString()).toString();
        // Well above the reply's delay of one second, so the wait ends with the answer and not
        // with a timeout.
        netSettings().keyVerificationTimeoutMs = 10000;
        FakeReply slow = FakeReply::json(200, R"({"data":{}})");
        slow.delayMs = 1000;  // long enough for the window's own events to run first
        server.enqueue(slow);
        QPushButton* button = grammar ? p.page->sapling_api_key_validate_button : p.page->google_cloud_api_key_validate_button;
        // Installed before the click, since the paint events that count arrive while the click is
        // still being handled.
        PaintWatch paints(button);
        bool timerRan = false;
        bool disabled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        // A timer of zero fires as soon as events are handled again, which here is inside the wait
        // of the click. It therefore sees the button and the cursor as they are during the check.
        QTimer::singleShot(0, p.page.get(), [&] {
            timerRan = true;
            disabled = !button->isEnabled();
            // The pointer is null when no override cursor is set. The arrow then stays, and the
            // comparison with the busy cursor fails.
            if (const QCursor* c = QApplication::overrideCursor()) cursor = c->shape();
        });
        // Returns only when the answer is in, so the local variables captured by reference are
        // still alive when the timer fires.
        button->click();
        // Checked first: had the timer not run during the wait, the two values below would only be
        // their starting ones.
        QVERIFY(timerRan);
        QVERIFY(disabled);
        QCOMPARE(cursor, Qt::BusyCursor);
        QVERIFY(paints.whileDisabled > 0);
        // Both signs of waiting must be gone afterwards, or the button would stay dead and the
        // busy cursor would cover the whole application.
        QVERIFY(button->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        // The one reply body suits both services, so each row must end as valid.
        QCOMPARE((grammar ? p.page->sapling_api_key_status : p.page->google_cloud_api_key_status)->text(), QStringLiteral("Valid"));
    }

    // The "Show License:" box draws its tick in the pale text colour: it must stand out from the
    // box it sits in, in both themes.
    void licenceTickIsVisible_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }
    void licenceTickIsVisible() {
        QFETCH(QString, theme);
        // The real window is needed because the colours come from the theme that it applies.
        MainWindowFixture f;
        f->applyTheme(theme);
        f->show();
        QCheckBox* box = f->settings->show_license_checkbox;
        // Without the tick there would be only the plain box to measure.
        box->setChecked(true);
        const QImage shot = box->grab().toImage();
        QStyleOptionButton option;
        // Copies the box's rectangle, state and font, from which the style works out where the
        // indicator lies. The result is in the box's own coordinates, the same as in the grabbed
        // picture.
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        // Guards the shrinking below: taking 3 pixels off each side of a 9 pixel indicator still
        // leaves 3 to measure.
        QVERIFY(indicator.width() > 8);
        const double contrast = textContrast(shot, indicator.adjusted(3, 3, -3, -3));  // inside the frame
        // The measured contrast is printed on failure, so a theme change that falls just short can
        // be told from a tick that is not drawn at all.
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }
};

// Creates a full QApplication, which the widgets, styles and cursors used here require.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
