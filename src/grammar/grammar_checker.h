#pragma once
// Stand-in for the grammar checker (page 8): the page shows grammar_checker_widget.

#include <QWidget>

namespace tess {

class Workspace;
class Settings;

class GrammarChecker : public QWidget {
    Q_OBJECT
public:
    explicit GrammarChecker(Workspace& workspace);
    Workspace& workspace;
    QWidget* grammar_checker_widget;
    Settings* settings;
    QString last_text;
    int auto_save_interval = 60;
    QString current_language = QStringLiteral("en");
};

}  // namespace tess
