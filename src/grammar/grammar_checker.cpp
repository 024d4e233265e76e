#include "grammar/grammar_checker.h"

#include "app/workspace.h"
#include "settings_page/settings.h"

#include <QGridLayout>
#include <QLabel>

namespace tess {

GrammarChecker::GrammarChecker(Workspace& w) : QWidget(nullptr), workspace(w) {
    grammar_checker_widget = new QWidget;
    auto* layout = new QGridLayout(grammar_checker_widget);
    auto* title = new QLabel(QStringLiteral("Grammar Checker"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title, 0, 0);
    layout->setRowStretch(1, 1);
    settings = new Settings(w);
    settings->hide();
}

}  // namespace tess
