#include "viewers/license_info.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "platform/json_guard.h"
#include "viewers/core/license_setting.h"
#include "viewers/core/markdown_document.h"
#include "viewers/info_dialogs.h"

#include <QCheckBox>
#include <QIcon>
#include <QTextEdit>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

namespace tess {

namespace {

// Only the boxes the notice parents are styled; the notice, its text and its switch keep the
// platform look.
const char* const kNoticeSheet =
    "QMessageBox {\n"
    "    background-color: #202229;\n"
    "    color: #F5F5F5;\n"
    "    font-family: \"Segoe UI\";\n"
    "    font-size: 13px;\n"
    "}\n"
    "QLabel {\n"
    "    color: #F5F5F5;\n"
    "    font-family: \"Segoe UI\";\n"
    "    font-size: 13px;\n"
    "}\n"
    "QPushButton {\n"
    "    background-color: #454853;\n"
    "    color: #F5F5F5;\n"
    "    font-family: \"Segoe UI\";\n"
    "    font-size: 13px;\n"
    "    border-radius: 5px;\n"
    "    padding: 7px 15px;\n"
    "}\n"
    "QPushButton:hover {\n"
    "    background-color: #A3AFB2;\n"
    "    color: #454853;\n"
    "}";

}  // namespace

LicenseInfo::LicenseInfo() : QDialog(nullptr) {
    logger().info(QStringLiteral("LicenseInfo: Initializing license dialog"));
    setFixedSize(600, 400);
    setWindowTitle(QStringLiteral("License Agreement"));
    setWindowIcon(prompts::windowIcon());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QString::fromLatin1(kNoticeSheet));

    auto html = viewers::readMarkdownDocument(viewers::EULA_DOCUMENT);
    if (!html) {
        reportFailure(html.error(), viewers::documentErrorOf(html.error()) == viewers::DocumentError::Missing);
        return;
    }
    auto* layout = new QVBoxLayout(this);
    text_edit = makeDocumentBox(*html, 580, 340);
    layout->addWidget(text_edit);

    // The stored state is set before the switch is connected, so showing it writes nothing.
    const auto show = load_license_setting();
    if (!show) {
        reportFailure(show.error(), false);
        return;
    }
    checkbox = new QCheckBox(QStringLiteral("Show EULA at startup?"));
    checkbox->setChecked(*show);
    connect(checkbox, &QCheckBox::stateChanged, this, guard([this](int state) { on_checkbox_state_changed(state); }));
    layout->addWidget(checkbox);
}

void LicenseInfo::reportFailure(const Error& error, bool documentMissing) {
    if (documentMissing) {
        prompts::warning(this, QStringLiteral("EULA.md is missing. Please ensure it is present in the application "
                                              "directory."));
        logger().warning(QStringLiteral("EULA.md is missing."));
        return;
    }
    prompts::critical(this, QStringLiteral("An error occurred while reading the license file: ") + error.message);
    logger().error(QStringLiteral("Error occurred: ") + error.message);
}

Result<settings::Json> LicenseInfo::load_settings() { return viewers::loadNoticeSettings(); }

Result<bool> LicenseInfo::load_license_setting() { return viewers::loadShowLicense(); }

Status LicenseInfo::save_settings(const settings::Json& new_settings) {
    return viewers::mergeIntoSettings(new_settings);
}

void LicenseInfo::on_checkbox_state_changed(int state) {
    settings::Json pair = settings::Json::object();
    pair["show_license"] = state == Qt::Checked;
    // A file that could not be written (or read, to merge into) is left as it was and the switch
    // keeps the user's state. Written in the settings layout, a record the reader accepts can
    // grow beyond its limits; the user learns which one, since the choice is not kept. Any other
    // failure goes to the log like an unexpected one.
    const Status saved = save_settings(pair);
    if (saved) return;
    if (saved.error().code == json::BEYOND_LIMITS) {
        logger().warning(QStringLiteral("Settings file left unchanged: ") + saved.errorMessage());
        prompts::warning(this, QStringLiteral("The choice was not saved and the settings file was left as it is: "
                                              "written again, it would be beyond what the program reads at "
                                              "start-up. ") +
                                   saved.errorMessage());
        return;
    }
    reportUncaughtException(std::make_exception_ptr(std::runtime_error(saved.errorMessage().toStdString())));
}

}  // namespace tess
