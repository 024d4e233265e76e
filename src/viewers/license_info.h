#pragma once
// The licence agreement shown at start-up, with its "Show EULA at startup?" switch.

#include <QDialog>

class QCheckBox;
class QTextEdit;

namespace tess {

class LicenseInfo : public QDialog {
    Q_OBJECT
public:
    LicenseInfo();

    QTextEdit* text_edit;
    QCheckBox* show_license_checkbox;

private:
    void write_show_license(bool show);
};

}  // namespace tess
