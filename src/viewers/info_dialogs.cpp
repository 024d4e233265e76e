/*
 * Builds the dialogs that show facts about the program and the computer, and two Markdown
 * documents. About and SystemInfo share buildFormDialog() for their frame and addField() for their
 * read-only rows; the licence and shortcut dialogs go through DocumentDialog::showDocument(),
 * which puts the document's HTML in a text box of fixed size. The constructors fill everything at
 * once except the IP address, which arrives later through a callback from the host lookup.
 * Document failures come back as a Status, and each subclass decides how to report them.
 */
#include "viewers/info_dialogs.h"

#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "app/prompts.h"
#include "viewers/core/markdown_document.h"

#include <QFormLayout>
#include <QHostInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tess {

namespace {

// Rows appear in the order of the calls. The form already sits in the dialog's layout, so addRow()
// makes the dialog the parent of the field; the returned pointer is for filling it in later, not
// for deleting it.
QLineEdit* addField(QFormLayout* form, const QString& label, const QString& value) {
    auto* field = new QLineEdit(value);
    field->setReadOnly(true);
    form->addRow(label, field);
    return field;
}

// The common frame of About and System information: icon, sheet, minimum size, and under the
// form a button that closes (hides) the dialog.
QFormLayout* buildFormDialog(QDialog* dialog, const QString& title) {
    dialog->setMinimumSize(450, 250);
    dialog->setWindowTitle(title);
    dialog->setWindowIcon(prompts::windowIcon());
    dialog->setStyleSheet(lightInfoDialogSheet());
    auto* form = new QFormLayout;
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    auto* button = new QPushButton(QStringLiteral("Close Window"));
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::close);
    layout->addWidget(button);
    return form;
}

// A failed lookup and an answer without addresses both reach `done` as an empty list, which
// internalIpText() turns into "Unknown". `done` is moved into the callback because the answer can
// come after this function has returned.
void lookUpWithQt(const QString& host, QObject* context, std::function<void(const QList<QHostAddress>&)> done) {
    QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
        done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

}  // namespace

const QString& lightInfoDialogSheet() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QString sheet = QStringLiteral(
        "QWidget {\n"
        "    background-color: #F5F5F5;\n"
        "    color: #202229;\n"
        "    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n"
        "}\n"
        "QLineEdit, QDateEdit {\n"
        "    background-color: #D3D3D3;\n"
        "    color: #202229;\n"
        "    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n"
        "    border-width: 1px;\n"
        "    border-style: solid;\n"
        "    border-color: #202229;\n"
        "    border-radius: 5px;\n"
        "    padding: 5px;\n"
        "}\n"
        "QPushButton {\n"
        "    background-color: #202229;\n"
        "    color: #F5F5F5;\n"
        "    font-size: 13px;\n"
        "    font-family: \"Segoe UI\";\n"
        "    border-radius: 5px;\n"
        "    padding: 7px 15px;\n"
        "}\n"
        "QPushButton::hover {\n"
        "    background-color: #F5F5F5;\n"
        "    color: #202229;\n"
        "    border-width: 1px;\n"
        "    border-style: solid;\n"
        "    border-color: #202229;\n"
        "    border-radius: 5px;\n"
        "}");
    return sheet;
}

QTextEdit* makeDocumentBox(const QString& html, int width, int height) {
    auto* box = new QTextEdit;
    box->setHtml(html);
    box->setReadOnly(true);
    box->setFixedSize(width, height);
    return box;
}

AboutTexts AboutTexts::application() {
    return {APP_NAME,     APP_VERSION,  APP_RELEASE_DATE, APP_WEBSITE,
            APP_CONTACT,  APP_LOCATION, APP_DEVELOPER,    APP_PROFILE};
}

// The rows are filled from the member copy, so the caller's texts need not outlive the
// constructor.
About::About(const AboutTexts& texts_) : QDialog(nullptr), texts(texts_) {
    QFormLayout* form = buildFormDialog(this, QStringLiteral("About"));
    addField(form, QStringLiteral("Software:"), texts.software);
    addField(form, QStringLiteral("Version:"), texts.version);
    addField(form, QStringLiteral("Release Date:"), texts.release_date);
    addField(form, QStringLiteral("Website:"), texts.website);
    addField(form, QStringLiteral("Contact:"), texts.contact);
    addField(form, QStringLiteral("Location:"), texts.location);
    addField(form, QStringLiteral("Developer:"), texts.developer);
    addField(form, QStringLiteral("Personal Profile:"), texts.personal_profile);
}

// The local readings are taken on the calling thread before the dialog is built; only the name
// lookup is left to run in the background.
SystemInfo::SystemInfo() : SystemInfo(viewers::readSystem(), lookUpWithQt) {}

SystemInfo::SystemInfo(const viewers::SystemReadings& readings, const HostLookup& lookup) : QDialog(nullptr) {
    QFormLayout* form = buildFormDialog(this, QStringLiteral("System Info"));
    for (const auto& [label, value] : viewers::systemInfoRows(readings)) addField(form, label, value);
    QLineEdit* address = addField(form, QStringLiteral("Internal IP:"), QString());
    // Without a host name there is nothing to resolve, so the field says "Unknown" at once;
    // otherwise it stays blank until the lookup answers.
    if (!readings.hostName) {
        address->setText(viewers::UNKNOWN_READING);
        return;
    }
    // The field is filled when the answer comes; the dialog owns the field, so the answer is
    // only delivered while the dialog lives.
    lookup(*readings.hostName, this, [field = QPointer<QLineEdit>(address)](const QList<QHostAddress>& addresses) {
        if (field) field->setText(viewers::internalIpText(addresses));
    });
}

DocumentDialog::DocumentDialog(const QString& title) : QDialog(nullptr) {
    setWindowTitle(title);
    setWindowIcon(prompts::windowIcon());
    setStyleSheet(lightInfoDialogSheet());
}

Status DocumentDialog::showDocument(const QString& path) {
    // The document is read before anything is built, which is what leaves the dialog without a
    // layout after a failure. A widget takes one layout, so this must not be called again on a
    // dialog that already shows its document.
    auto html = viewers::readMarkdownDocument(path);
    if (!html) return html.error();
    auto* layout = new QVBoxLayout(this);
    text_edit = makeDocumentBox(*html, 580, 360);
    layout->addWidget(text_edit);
    return {};
}

LicenseAgreement::LicenseAgreement() : DocumentDialog(QStringLiteral("License Agreement")) {
    // The window leaves 20 pixels across and 40 down around the 580 by 360 text box.
    setFixedSize(600, 400);
    const Status shown = showDocument(viewers::EULA_DOCUMENT);
    if (shown) return;
    // A failure goes to the log without a message box, so the user sees an empty dialog.
    if (viewers::documentErrorOf(shown.error()) == viewers::DocumentError::Missing)
        logger().warning(QStringLiteral("EULA.md is missing."));
    else
        logger().error(QStringLiteral("Error occurred: ") + shown.errorMessage());
}

Shortcuts::Shortcuts() : DocumentDialog(QStringLiteral("Shortcuts")) {
    setMinimumSize(450, 250);
    const Status shown = showDocument(viewers::SHORTCUTS_DOCUMENT);
    if (shown) return;
    // Unlike LicenseAgreement, this dialog tells the user as well as the log, in a box that has
    // the dialog itself as its parent. A missing file counts as a warning, any other failure as an
    // error.
    if (viewers::documentErrorOf(shown.error()) == viewers::DocumentError::Missing) {
        prompts::warning(this, QStringLiteral("SHORTCUTS.md is missing. Please ensure it is present in the "
                                              "application directory."));
        logger().warning(QStringLiteral("SHORTCUTS.md is missing."));
    } else {
        prompts::critical(this, QStringLiteral("An error occurred while reading the shortcuts file: ") +
                                    shown.errorMessage());
        logger().error(QStringLiteral("Error occurred: ") + shown.errorMessage());
    }
}

}  // namespace tess
