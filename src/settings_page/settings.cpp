/*
 * Builds the settings page, fills it from the settings file and writes the user's changes back.
 * The constructor creates the controls and then loads the file into them; from there on the line
 * edits and boxes hold the current values, and saving reads them back. Saving runs in a fixed
 * order: check the size, fit it to the screen, write the file, apply the settings, then offer a
 * restart. Key checks run apart from saving and change just the status label beside their key.
 * Window-wide effects such as theme, size and restart go through the host in window.
 */
#include "settings_page/settings.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "settings_page/key_check_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QScopeGuard>
#include <QToolButton>

namespace tess {

namespace {

// The check waits for its answer without taking user input, but the window goes on painting:
// the button is disabled and the cursor busy meanwhile, so the wait shows as work.
template <typename Check>
KeyCheck whileBusy(QPushButton* button, Check check) {
    // Keeps a second click from starting another check while this one waits.
    button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Runs on a normal return and on an exception alike, so the button and cursor cannot stay in
    // the busy state. It has run by the time the caller gets the result and opens a message box.
    const auto restore = qScopeGuard([button] {
        QApplication::restoreOverrideCursor();
        button->setEnabled(true);
    });
    return check();
}

// The look before the first click. toggleVisibility replaces the whole style sheet, so the hover
// rule lasts until then.
const QString EYE_STYLE = QStringLiteral(
    "QToolButton { border-image: url(:assets/images/eye-off.png); background-repeat: no-repeat; }"
    "QToolButton:hover { border-image: url(:assets/images/eye.png); background-repeat: no-repeat; }");

void toggleVisibility(QLineEdit* input, QToolButton* eye) {
    // The field's echo mode is itself the state, so no separate flag has to be kept in step with
    // it.
    if (input->echoMode() == QLineEdit::Password) {
        input->setEchoMode(QLineEdit::Normal);
        eye->setStyleSheet(QStringLiteral("border-image: url(:assets/images/eye-off.png);"));
    } else {
        input->setEchoMode(QLineEdit::Password);
        eye->setStyleSheet(QStringLiteral("border-image: url(:assets/images/eye.png);"));
    }
}

QWidget* parentFor(SettingsHost* host, QWidget* parent) {
    // An explicit parent wins over the host's widget. With neither, the page has no parent and is
    // a window of its own.
    if (parent) return parent;
    return host ? host->hostWidget() : nullptr;
}

}  // namespace

// Only the first entry has a translation file. The empty text for other indexes, including -1 for
// no selection, makes handle_language_change do nothing.
QString translationFileForIndex(int index) { return index == 0 ? QStringLiteral(":locales/en_US.qm") : QString(); }

Settings::Settings(SettingsHost* w, QWidget* parent, const QString& settingsFile)
    : QWidget(parentFor(w, parent)), window(w), settings_file(settingsFile) {
    // The controls must exist before load_settings fills them. Loading can already call the host
    // and show a message box, so the host has to be ready for both when it creates the page.
    setupUI();
    load_settings();
}

void Settings::setupUI() {
    // The layout has no parent yet. The widgets added to it without one are given this page as
    // their parent by setLayout at the end.
    settings_layout = new QGridLayout;
    settings_layout->setSpacing(10);
    settings_layout->setContentsMargins(10, 10, 10, 0);
    settings_widget = new QWidget(this);
    settings_widget->hide();

    settings_label = new QLabel(QStringLiteral("Settings"));
    settings_label->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; }"));
    settings_label->setContentsMargins(0, 0, 0, 50);
    show_license_label = new QLabel(QStringLiteral("Show License:"));
    show_license_checkbox = new QCheckBox;
    show_license_checkbox->setStyleSheet(
        QStringLiteral("QCheckBox { color: #F5F5F5; font-size: 13px; font-family: 'Segoe UI'; }"));
    // The style draws the tick in the text colour on the base colour: the pale text colour needs a
    // dark base, or the tick vanishes into a white box in either theme.
    QPalette tickPalette = show_license_checkbox->palette();
    tickPalette.setColor(QPalette::Base, QColor(0x20, 0x22, 0x29));
    show_license_checkbox->setPalette(tickPalette);
    language_ui_label = new QLabel(QStringLiteral("UI Language:"));
    language_ui_combobox = new QComboBox;
    language_ui_combobox->addItem(QStringLiteral("English"));
    language_ui_combobox->setStatusTip(QStringLiteral("Select Language"));
    table_theme_label = new QLabel(QStringLiteral("Translation Table Theme:"));
    table_theme_button = new QPushButton(QStringLiteral("Switch Theme"));
    window_size_label = new QLabel(QStringLiteral("Window Size:"));
    window_width_input = new QLineEdit;
    window_width_input->setPlaceholderText(QStringLiteral("Width"));
    window_height_input = new QLineEdit;
    window_height_input->setPlaceholderText(QStringLiteral("Height"));

    settings_layout->addWidget(settings_label, 0, 0);
    settings_layout->addWidget(show_license_label, 1, 0);
    settings_layout->addWidget(show_license_checkbox, 1, 1);
    settings_layout->addWidget(language_ui_label, 2, 0);
    settings_layout->addWidget(language_ui_combobox, 2, 1);
    settings_layout->addWidget(table_theme_label, 3, 0);
    settings_layout->addWidget(table_theme_button, 3, 1);
    settings_layout->addWidget(window_size_label, 4, 0);
    settings_layout->addWidget(window_width_input, 4, 1);
    settings_layout->addWidget(window_height_input, 4, 2);
    // Each key takes two grid rows, so this call fills rows 5 and 6 and the next one rows 7 and 8.
    // A new row in between means shifting these numbers.
    addKeyRows(5, QStringLiteral("Sapling AI API Key:"), sapling_api_key_label, sapling_api_key_input,
               sapling_api_key_toggle_button, sapling_api_key_validate_button, sapling_api_key_status);
    addKeyRows(7, QStringLiteral("Google Cloud API Key:"), google_cloud_api_key_label, google_cloud_api_key_input,
               google_cloud_api_key_toggle_button, google_cloud_api_key_validate_button, google_cloud_api_key_status);

    // Takes the first free row, 9 after the rows above, and soaks up spare height so that the save
    // button stays at the bottom. The button and status label then land in rows 10 and 11, because
    // rowCount() grows with each item.
    settings_layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                             settings_layout->rowCount(), 0, 1, settings_layout->columnCount());
    save_button = new QPushButton(QStringLiteral("Save Changes"));
    settings_layout->addWidget(save_button, settings_layout->rowCount(), 0, 1, 4);
    status_label = new QLabel(QString(), this);
    settings_layout->addWidget(status_label, settings_layout->rowCount(), 1, 1, 4);
    // Comes after all the controls are created, since the connections need their pointers. The
    // language box already has its entry by now, so selecting that first entry did not trigger
    // handle_language_change.
    connectSignals();
    setLayout(settings_layout);
}

void Settings::connectSignals() {
    // Using the page as the context object ends these connections when it is destroyed, so the
    // captured pointer is not used after that.
    connect(language_ui_combobox, &QComboBox::currentIndexChanged, this,
            guard([this](int index) { handle_language_change(index); }));
    connect(table_theme_button, &QPushButton::clicked, this, guard([this] { window->switchTheme(); }));
    connect(sapling_api_key_toggle_button, &QToolButton::clicked, this,
            guard([this] { toggle_sapling_api_key_visibility(); }));
    connect(sapling_api_key_validate_button, &QPushButton::clicked, this,
            guard([this] { validate_sapling_api_key(); }));
    connect(google_cloud_api_key_toggle_button, &QToolButton::clicked, this,
            guard([this] { toggle_google_cloud_api_key_visibility(); }));
    connect(google_cloud_api_key_validate_button, &QPushButton::clicked, this,
            guard([this] { validate_google_cloud_api_key(); }));
    connect(save_button, &QPushButton::clicked, this, guard([this] { save_settings(); }));
}

void Settings::addKeyRows(int row, const QString& label, QLabel*& labelWidget, QLineEdit*& input, QToolButton*& eye,
                          QPushButton*& validate, QLabel*& status) {
    // The pointers are references to the page's members, so these assignments are what sets them.
    // They stay unset until this method has run for their key.
    labelWidget = new QLabel(label);
    input = new QLineEdit;
    input->setPlaceholderText(QStringLiteral("Enter API Key"));
    // A key starts out hidden, which is the state toggleVisibility expects at the first click.
    input->setEchoMode(QLineEdit::Password);
    eye = new QToolButton(this);
    eye->setFixedSize(32, 32);
    eye->setIconSize(QSize(32, 32));
    eye->setStyleSheet(EYE_STYLE);
    status = new QLabel;
    validate = new QPushButton(QStringLiteral("Validate API Key"));
    settings_layout->addWidget(labelWidget, row, 0);
    settings_layout->addWidget(input, row, 1);
    settings_layout->addWidget(eye, row, 2);
    settings_layout->addWidget(validate, row + 1, 1);
    settings_layout->addWidget(status, row + 1, 2);
}

void Settings::toggle_sapling_api_key_visibility() {
    toggleVisibility(sapling_api_key_input, sapling_api_key_toggle_button);
}

void Settings::toggle_google_cloud_api_key_visibility() {
    toggleVisibility(google_cloud_api_key_input, google_cloud_api_key_toggle_button);
}

void Settings::handle_language_change(int index) {
    const QString path = translationFileForIndex(index);
    if (!path.isEmpty()) window->changeUiLanguage(path);
}

void Settings::show_message_box(const QString& title, const QString& text, QMessageBox::Icon icon) {
    prompts::show({this, icon, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

// ---------------------------------------------------------------------------------------------
// Loading, saving, applying

void Settings::load_settings() {
    using page_settings::LoadResult;
    logger().info(QStringLiteral("Loading settings"));
    // The result is always usable: the record is either the file's or the fallback, and the kind
    // decides what is reported below.
    const LoadResult loaded = page_settings::loadPageSettings(settings_file);
    if (loaded.kind == LoadResult::Kind::Read) {
        logger().info(QStringLiteral("Settings loaded from file:"));
    } else {
        // A missing file also comes through here, so a first start logs an error but shows no box;
        // the boxes below are for a broken file.
        logger().error(QStringLiteral("Error loading settings file: ") + loaded.error);
        logger().info(QStringLiteral("Using fallback settings: ") +
                      QString::fromStdString(page_settings::redactedForLog(loaded.record).dump()));
    }
    if (loaded.kind == LoadResult::Kind::Broken) {
        // The file may hold the user's keys: it is kept, never replaced by the fallback here.
        if (!loaded.backupPath.isEmpty()) {
            logger().info(QStringLiteral("Kept the unreadable settings file as ") + loaded.backupPath);
            show_message_box(QStringLiteral("Warning"),
                             QStringLiteral("The settings file could not be read. It has been kept as ") +
                                 loaded.backupPath +
                                 QStringLiteral(". The built-in settings are used until you save them."),
                             QMessageBox::Warning);
        } else {
            show_message_box(QStringLiteral("Warning"),
                             QStringLiteral("The settings file could not be read, nor set aside: ") +
                                 loaded.backupError + QStringLiteral(". The built-in settings are used."),
                             QMessageBox::Warning);
        }
    }
    page_settings::PageValues values = page_settings::valuesFrom(loaded.record);
    // A size stored on a larger screen may not fit this one. Only the values for the controls
    // change here; the file keeps its size until the user saves.
    const WindowSize fitted = page_settings::fitToScreen(values.size, screenSize());
    if (fitted != values.size) logger().warning(page_settings::sizeFittedText(values.size, fitted));
    values.size = fitted;
    fillControls(values);
    logger().info(QStringLiteral("Settings: Finished loading settings"));
    logger().info(QStringLiteral("Window Size - Width: ") + window_width_input->text() + QStringLiteral(", Height: ") +
                  window_height_input->text());
    settings_widget->update();
}

void Settings::fillControls(const page_settings::PageValues& v) {
    show_license_checkbox->setChecked(v.showLicense);
    // Remembers what the file said, as the base showLicenseToSave compares with later. It has to
    // be set together with the check box, or an untouched box would look like a change by the
    // user.
    m_showLicenseSeen = v.showLicense;
    window_size = v.size;
    window_width_input->setText(QString::number(v.size.width));
    window_height_input->setText(QString::number(v.size.height));
    if (window) window->applyTheme(v.theme);
    google_cloud_api_key_input->setText(v.googleCloudKey);
    // "Loaded" says no more than that a text is present; the key is not checked with its service
    // until the user asks for it.
    google_cloud_api_key_status->setText(v.googleCloudKey.isEmpty() ? QStringLiteral("Not Loaded")
                                                                    : QStringLiteral("Loaded"));
    sapling_api_key_input->setText(v.saplingKey);
    sapling_api_key_status->setText(v.saplingKey.isEmpty() ? QStringLiteral("Not Loaded") : QStringLiteral("Loaded"));
    if (!v.uiLanguage.isEmpty()) {
        // A language that is not in the list leaves the selection as it was, and the next save
        // then writes the selected entry instead of the stored one.
        const int index = language_ui_combobox->findText(v.uiLanguage, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0) language_ui_combobox->setCurrentIndex(index);
    }
}

// The notice at start-up writes show_license into the file on its own. Unless the user changed
// the box here since this page last read or wrote the file, the file's newer choice stands.
bool Settings::showLicenseToSave() {
    const bool onPage = show_license_checkbox->isChecked();
    const auto stored = page_settings::storedShowLicense(settings_file);
    // Three values are compared: the file now, the file as last seen and the box. With true last
    // seen, a box still ticked and false now in the file, the file wins and the box is unticked.
    // Had the user unticked the box, it would differ from the last seen value and the page would
    // win. An unreadable file or member leaves the box in charge.
    if (stored && *stored != m_showLicenseSeen && onPage == m_showLicenseSeen) {
        show_license_checkbox->setChecked(*stored);
        return *stored;
    }
    return onPage;
}

// Writes what the controls show and reports the first failing step. It reads them afresh, so
// save_settings has to put a corrected size into the fields before calling it.
Status Settings::saveSteps() {
    page_settings::PageValues v;
    v.showLicense = showLicenseToSave();
    v.uiLanguage = language_ui_combobox->currentText();
    // Without a host the default theme of PageValues, "dark", is written.
    v.theme = window ? window->currentTheme() : v.theme;
    // Taking the value without a test relies on save_settings having checked these texts. A size
    // it fitted to the screen passes as well, because fitToScreen never goes below the minimum.
    v.size = *page_settings::validateWindowSize(window_width_input->text(), window_height_input->text());
    v.googleCloudKey = google_cloud_api_key_input->text();
    v.saplingKey = sapling_api_key_input->text();
    // An unreadable file left in place (it could not be set aside when loading) is kept now.
    if (QFile::exists(settings_file) && !settings::readSettingsFile(settings_file)) {
        auto moved = page_settings::backUpFile(settings_file);
        // Stops before the write, so a file that cannot be set aside is not overwritten and the
        // save is reported as failed.
        if (!moved) return moved.error();
        logger().info(QStringLiteral("Kept the unreadable settings file as ") + *moved);
    }
    // On failure the method ends here: the remembered license choice stays as it was and nothing
    // is applied to the window.
    if (Status written = settings::writeSettingsFile(page_settings::recordFrom(v), settings_file); !written)
        return written;
    // The file now holds this value, so it becomes the new base for showLicenseToSave.
    m_showLicenseSeen = v.showLicense;
    apply_settings();
    return {};
}

// Without a host the size is invalid, which fitToScreen takes as unknown and so sets no upper
// bound.
QSize Settings::screenSize() const { return window ? window->availableScreenSize() : QSize(); }

// Used for a failed save and also for a restart that cannot go ahead, so both appear under the
// same heading.
void Settings::reportSaveFailure(const QString& failure) {
    logger().error(QStringLiteral("Error saving settings: ") + failure);
    show_message_box(QStringLiteral("Error"), QStringLiteral("An error occurred while saving the settings: ") + failure,
                     QMessageBox::Critical);
}

void Settings::save_settings() {
    const auto size = page_settings::validateWindowSize(window_width_input->text(), window_height_input->text());
    // Nothing has been written or changed at this point, so the user can correct the fields and
    // save again.
    if (!size) {
        show_message_box(QStringLiteral("Warning"), QStringLiteral("Invalid Size: ") + size.errorMessage(),
                         QMessageBox::Warning);
        return;
    }
    // The fields are rewritten before saving because saveSteps reads them again. With 1920 x 1040
    // available, a typed 3000 x 2000 is shown, saved and applied as 1920 x 1040.
    if (const WindowSize fitted = page_settings::fitToScreen(*size, screenSize()); fitted != *size) {
        window_width_input->setText(QString::number(fitted.width));
        window_height_input->setText(QString::number(fitted.height));
        show_message_box(QStringLiteral("Info"), page_settings::sizeFittedText(*size, fitted), QMessageBox::Information);
    }
    // Collects both ways of failing, an error status and a thrown exception, so that one report
    // below serves for either.
    QString failure;
    try {
        Status saved = saveSteps();
        if (!saved) failure = saved.errorMessage();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        reportSaveFailure(failure);
        return;
    }
    // A restart ends the run: the project's edits wait, unstored, for the exit's own questions.
    if (window) window->holdAutosave();
    // Autosave is released however the method ends: after a "No", after a refused restart or after
    // restartApplication returns. The hold therefore covers the question as well as the restart
    // call itself.
    const auto release = qScopeGuard([this] {
        if (window) window->releaseAutosave();
    });
    const auto answer = prompts::show({this, QMessageBox::Question, QStringLiteral("Restart Application"),
                                       QStringLiteral("Your settings have been saved successfully. Do you want to "
                                                      "restart the application now?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
    // Any answer but "Yes" leaves the program running with the settings already written and
    // applied.
    if (answer != QMessageBox::Yes || !window) return;
    // Ending the run removes the working databases: a program that cannot start again must
    // not get that far. The settings stay saved either way.
    if (const Status startable = window->checkRestart(); !startable) {
        reportSaveFailure(startable.errorMessage() +
                          QStringLiteral(" The settings are saved; start the program again yourself."));
        return;
    }
    window->restartApplication();
}

void Settings::apply_settings(bool show_license_popup) {
    const auto size = page_settings::validateWindowSize(window_width_input->text(), window_height_input->text());
    if (!size) return;  // only reached after saving validated these very texts
    if (window) window->fixWindowSize(size->width, size->height);
    // The notice appears only if the caller asks for it, the box is ticked and the host has not
    // shown it yet.
    if (show_license_popup && show_license_checkbox->isChecked() && window && !window->licenseInfoShown())
        window->checkAndShowLicense();
    // Updated last, so it holds the size most recently applied.
    window_size = *size;
}

// ---------------------------------------------------------------------------------------------
// Key checks

bool Settings::verify_sapling_api_key(const QString& api_key) {
    // Checks the text it is given, not the one in the field, and leaves the button, cursor and
    // status label alone. The result tells the caller whether to go on; a failure has already been
    // shown to the user.
    return reportKeyCheck(this, KeyVerifier().verifySapling(api_key));
}

bool Settings::verify_google_cloud_api_key(const QString& api_key) {
    return reportKeyCheck(this, KeyVerifier().verifyGoogleCloud(api_key));
}

// Both validate buttons end up here, and the service picks the field, button and label. The check
// runs first, then its report, then the label.
void Settings::validateKey(KeyService service) {
    const bool grammar = service == KeyService::Grammar;
    QLabel* status = grammar ? sapling_api_key_status : google_cloud_api_key_status;
    try {
        // Copied before the wait, so the request and the masking in its result work on the same
        // text.
        const QString key = (grammar ? sapling_api_key_input : google_cloud_api_key_input)->text();
        QPushButton* button = grammar ? sapling_api_key_validate_button : google_cloud_api_key_validate_button;
        const KeyCheck check = whileBusy(button, [&] {
            return grammar ? KeyVerifier().verifySapling(key) : KeyVerifier().verifyGoogleCloud(key);
        });
        // The return value is not needed, since the label below tells the outcomes apart. The box
        // is modal, so the label changes after the user has closed it.
        reportKeyCheck(this, check);
        status->setText(check.statusText());
    } catch (const std::exception& e) {
        logger().error((grammar ? QStringLiteral("Error validating Sapling AI API key: ")
                                : QStringLiteral("Error validating Google Cloud API key: ")) +
                       QString::fromUtf8(e.what()));
        // Replaces an earlier "Valid" or "Loaded", which would otherwise stand beside a key whose
        // check broke off.
        status->setText(QStringLiteral("Error"));
    }
}

void Settings::validate_sapling_api_key() { validateKey(KeyService::Grammar); }

void Settings::validate_google_cloud_api_key() { validateKey(KeyService::Translation); }

}  // namespace tess
