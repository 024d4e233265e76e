#pragma once
// Stand-in until the search dialog is built: the main window only closes it.

#include <QDialog>

namespace tess {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
};

}  // namespace tess
