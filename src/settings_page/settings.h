#pragma once
// The settings page (page 10): licence notice at start-up, interface language, table theme,
// window size and the two API keys with their checks. It reads the settings file once, when it
// is built, and writes it only on "Save Changes" (atomically, readable by its owner only).
// It reaches the window around it only through SettingsHost.
//
// Other pages may build a hidden Settings of their own; the grammar page can instead call
// KeyVerifier and reportKeyCheck() (key_check_report.h) directly.

#include "settings_page/core/key_verifier.h"
#include "settings_page/core/page_settings.h"
#include "settings_page/settings_host.h"

#include <QMessageBox>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tess {

class Settings : public QWidget {
    Q_OBJECT
public:
    // parent: the host's widget unless given.
    explicit Settings(SettingsHost* window, QWidget* parent = nullptr,
                      const QString& settingsFile = settings::SETTINGS_FILE);

    void setupUI();
    void load_settings();
    void save_settings();
    void apply_settings(bool show_license_popup = true);

    void toggle_sapling_api_key_visibility();
    void toggle_google_cloud_api_key_visibility();
    void handle_language_change(int index);

    // Check a key with its service; on a false result the failure was logged and shown.
    bool verify_sapling_api_key(const QString& api_key);
    bool verify_google_cloud_api_key(const QString& api_key);
    void validate_sapling_api_key();
    void validate_google_cloud_api_key();

    void show_message_box(const QString& title, const QString& text, QMessageBox::Icon icon);

    SettingsHost* window;
    QString settings_file;
    WindowSize window_size;

    QGridLayout* settings_layout = nullptr;
    QWidget* settings_widget = nullptr;
    QLabel* settings_label = nullptr;
    QLabel* show_license_label = nullptr;
    QCheckBox* show_license_checkbox = nullptr;
    QLabel* language_ui_label = nullptr;
    QComboBox* language_ui_combobox = nullptr;
    QLabel* table_theme_label = nullptr;
    QPushButton* table_theme_button = nullptr;
    QLabel* window_size_label = nullptr;
    QLineEdit* window_width_input = nullptr;
    QLineEdit* window_height_input = nullptr;
    QLabel* sapling_api_key_label = nullptr;
    QLineEdit* sapling_api_key_input = nullptr;
    QToolButton* sapling_api_key_toggle_button = nullptr;
    QPushButton* sapling_api_key_validate_button = nullptr;
    QLabel* sapling_api_key_status = nullptr;
    QLabel* google_cloud_api_key_label = nullptr;
    QLineEdit* google_cloud_api_key_input = nullptr;
    QToolButton* google_cloud_api_key_toggle_button = nullptr;
    QPushButton* google_cloud_api_key_validate_button = nullptr;
    QLabel* google_cloud_api_key_status = nullptr;
    QPushButton* save_button = nullptr;
    QLabel* status_label = nullptr;

private:
    void connectSignals();
    void addKeyRows(int row, const QString& label, QLabel*& labelWidget, QLineEdit*& input,
                    QToolButton*& eye, QPushButton*& validate, QLabel*& status);
    void fillControls(const page_settings::PageValues& values);
    Status saveSteps();
    bool showLicenseToSave();
    void validateKey(KeyService service);
    QSize screenSize() const;
    void reportSaveFailure(const QString& failure);

    // show_license as this page last read or wrote it, to notice a change made by the notice.
    bool m_showLicenseSeen = true;
};

// The interface-language selector's translation files, by index (empty: none).
QString translationFileForIndex(int index);

}  // namespace tess
