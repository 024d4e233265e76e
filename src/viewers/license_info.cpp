#include "viewers/license_info.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/core/settings_record.h"
#include "app/prompts.h"
#include "platform/markdown.h"

#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tess {

LicenseInfo::LicenseInfo() {
    logger().info(QStringLiteral("LicenseInfo: Initializing license dialog"));
    setWindowTitle(QStringLiteral("License Agreement"));
    setWindowIcon(QIcon(prompts::WINDOW_ICON_FILE));
    setFixedSize(600, 400);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    text_edit = new QTextEdit;
    text_edit->setReadOnly(true);
    layout->addWidget(text_edit);
    show_license_checkbox = new QCheckBox(QStringLiteral("Show EULA at startup?"));
    layout->addWidget(show_license_checkbox);

    const auto record = settings::load_settings();
    auto it = record.find("show_license");
    show_license_checkbox->setChecked(it == record.end() || settings::truthy(*it));
    connect(show_license_checkbox, &QCheckBox::toggled, this, guard([this](bool on) { write_show_license(on); }));

    QFile file(QStringLiteral("docs/licenses/EULA.md"));
    if (!file.exists()) {
        prompts::warning(this, QStringLiteral("EULA.md is missing. Please ensure it is present in the application directory."));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        prompts::critical(this, QStringLiteral("An error occurred while reading the license file: ") + file.errorString());
        return;
    }
    text_edit->setHtml(markdownToHtml(QString::fromUtf8(file.readAll())));
}

void LicenseInfo::write_show_license(bool show) {
    // Merge into the record so that other keys, known or not, survive.
    settings::Json record = settings::load_settings();
    record["show_license"] = show;
    if (auto s = settings::writeSettingsFile(record); !s)
        logger().error(QStringLiteral("Error writing settings file: ") + s.errorMessage());
}

}  // namespace tess
