#include "settings_page/settings.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

QString translationFileForIndex(int index) { return index == 0 ? QStringLiteral(":locales/en_US.qm") : QString(); }

Settings::Settings(Workspace& w, QWidget* parent) : QWidget(parent), workspace(w) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Settings"));
    title->setStyleSheet(QStringLiteral("QLabel { color: #8BE9FD; font-size: 18px; }"));
    layout->addWidget(title);
    auto* form = new QFormLayout;
    language_ui_combobox = new QComboBox;
    language_ui_combobox->addItem(QStringLiteral("English"));
    form->addRow(QStringLiteral("UI Language:"), language_ui_combobox);
    table_theme_button = new QPushButton(QStringLiteral("Switch Theme"));
    form->addRow(QStringLiteral("Translation Table Theme:"), table_theme_button);
    show_license_checkbox = new QCheckBox;
    form->addRow(QStringLiteral("Show License:"), show_license_checkbox);
    layout->addLayout(form);
    layout->addStretch(1);

    load_settings();

    connect(table_theme_button, &QPushButton::clicked, this, guard([this] { workspace.frame->switch_theme(); }));
    connect(language_ui_combobox, &QComboBox::currentIndexChanged, this, guard([this](int index) {
                const QString qm = translationFileForIndex(index);
                if (!qm.isEmpty()) workspace.frame->change_ui_language(qm);
            }));
}

void Settings::load_settings() {
    logger().info(QStringLiteral("Loading settings"));
    settings::Json record;
    auto read = settings::readSettingsFile(workspace.settings_file);
    if (read) {
        record = std::move(read).value();
    } else {
        // A missing, broken or non-object file is replaced by the built-in record.
        logger().error(read.errorMessage());
        record = settings::FALLBACK_SETTINGS();
        logger().info(QStringLiteral("Using fallback settings:") +
                      QString::fromStdString(record.dump()));
        if (auto written = settings::writeSettingsFile(record, workspace.settings_file); written)
            logger().info(QStringLiteral("Created ") + workspace.settings_file + QStringLiteral(" with fallback settings."));
        else
            logger().error(QStringLiteral("Could not write ") + workspace.settings_file + QStringLiteral(": ") +
                           written.errorMessage());
    }
    const auto& fallback = settings::FALLBACK_SETTINGS();
    auto it = record.find("show_license");
    workspace.show_license = settings::truthy(it != record.end() ? *it : fallback["show_license"]);
    show_license_checkbox->setChecked(workspace.show_license);
    window_size.width = settings::windowWidth(record);
    window_size.height = settings::windowHeight(record);
    workspace.current_theme = settings::theme(record);
    workspace.frame->applyStylesheet(workspace.current_theme);
}

}  // namespace tess
