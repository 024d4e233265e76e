#pragma once
// The licence agreement shown at start-up, with its "Show EULA at startup?" switch, whose state is
// merged into the settings file as `show_license`.

#include "app/core/settings_record.h"
#include "platform/result.h"

#include <QDialog>

class QCheckBox;
class QTextEdit;

namespace tess {

class LicenseInfo : public QDialog {
    Q_OBJECT
public:
    LicenseInfo();

    // Null when the document could not be shown; the switch also when its state could not be read.
    QTextEdit* text_edit = nullptr;
    QCheckBox* checkbox = nullptr;

    // The settings record; empty when the file does not exist.
    static Result<settings::Json> load_settings();
    // `show_license` of the record, true when absent.
    static Result<bool> load_license_setting();
    // Merges the pairs into the record and replaces the file whole.
    static Status save_settings(const settings::Json& new_settings);

    void on_checkbox_state_changed(int state);

private:
    void reportFailure(const Error& error, bool documentMissing);
};

}  // namespace tess
