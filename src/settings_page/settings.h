#pragma once
// The settings page (page 10). This is the part the main window relies on: loading the settings
// file (replacing a missing or broken one with the built-in record), the window size, the theme
// and the interface language.

#include "app/core/settings_record.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tess {

class Workspace;

struct WindowSize {
    int width = 1080;
    int height = 680;
};

class Settings : public QWidget {
    Q_OBJECT
public:
    explicit Settings(Workspace& workspace, QWidget* parent = nullptr);

    void load_settings();

    Workspace& workspace;
    WindowSize window_size;
    QCheckBox* show_license_checkbox;
    QPushButton* table_theme_button;
    QComboBox* language_ui_combobox;
};

// The interface-language selector's translation files, by index.
QString translationFileForIndex(int index);

}  // namespace tess
