#include "viewers/info_dialogs.h"

#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "app/prompts.h"
#include "platform/markdown.h"

#include <QFile>
#include <QFormLayout>
#include <QHostInfo>
#include <QIcon>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSysInfo>
#include <QTextEdit>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tess {

namespace {

const char* const kLightSheet =
    "QDialog { background-color: #F5F5F5; color: #202229; font-size: 13px; font-family: \"Segoe UI\"; }\n"
    "QLabel { color: #202229; }\n"
    "QLineEdit { background-color: #FFFFFF; color: #202229; border: 1px solid #A3AFB2; border-radius: 5px; padding: 5px; }\n"
    "QTextEdit { background-color: #FFFFFF; color: #202229; }\n"
    "QPushButton { background-color: #454853; color: #F5F5F5; border-radius: 5px; padding: 7px 15px; }\n"
    "QPushButton:hover { background-color: #A3AFB2; color: #454853; }";

void addField(QFormLayout* form, const QString& label, const QString& value) {
    auto* field = new QLineEdit(value);
    field->setReadOnly(true);
    form->addRow(label, field);
}

QPushButton* closeButton(QDialog* dialog) {
    auto* button = new QPushButton(QStringLiteral("Close Window"));
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::close);
    return button;
}

QString cpuModel() {
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray& line : lines)
            if (line.startsWith("model name")) return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

qint64 totalMemoryBytes() {
#ifdef Q_OS_WIN
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? qint64(status.ullTotalPhys) : 0;
#else
    return qint64(sysconf(_SC_PHYS_PAGES)) * qint64(sysconf(_SC_PAGE_SIZE));
#endif
}

}  // namespace

About::About(const QString& name, const QString& version, const QString& release_date, const QString& author,
             const QString& location, const QString& license, const QString& website) {
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(QIcon(prompts::WINDOW_ICON_FILE));
    setMinimumSize(450, 250);
    setStyleSheet(QString::fromLatin1(kLightSheet));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    addField(form, QStringLiteral("Software:"), name);
    addField(form, QStringLiteral("Version:"), version);
    addField(form, QStringLiteral("Release Date:"), release_date);
    addField(form, QStringLiteral("License:"), license);
    addField(form, QStringLiteral("Website:"), website);
    addField(form, QStringLiteral("Contact:"), APP_CONTACT);
    addField(form, QStringLiteral("Location:"), location);
    addField(form, QStringLiteral("Developer:"), author);
    addField(form, QStringLiteral("Personal Profile:"), APP_PROFILE);
    layout->addLayout(form);
    layout->addWidget(closeButton(this));
    resize(sizeHint());
}

SystemInfo::SystemInfo() {
    setWindowTitle(QStringLiteral("System Info"));
    setWindowIcon(QIcon(prompts::WINDOW_ICON_FILE));
    setMinimumSize(450, 250);
    setStyleSheet(QString::fromLatin1(kLightSheet));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    addField(form, QStringLiteral("CPU Model:"), cpuModel());
    addField(form, QStringLiteral("CPU Architecture:"), QSysInfo::currentCpuArchitecture());
    addField(form, QStringLiteral("Total RAM:"),
             QString::number(qRound64(double(totalMemoryBytes()) / 1073741824.0)) + QStringLiteral(" GB"));
    addField(form, QStringLiteral("OS:"), QSysInfo::productType());
    addField(form, QStringLiteral("Version:"), QSysInfo::productVersion());
    const QString host = QHostInfo::localHostName();
    addField(form, QStringLiteral("Computer Name:"), host);
    // The machine's own interfaces answer this without asking a name server at start-up.
    QString address;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
            address = a.toString();
            break;
        }
    if (address.isEmpty()) address = QStringLiteral("127.0.0.1");
    addField(form, QStringLiteral("Internal IP:"), address);
    layout->addLayout(form);
    layout->addWidget(closeButton(this));
}

DocumentDialog::DocumentDialog(const QString& title, bool fixedSize) {
    setWindowTitle(title);
    setWindowIcon(QIcon(prompts::WINDOW_ICON_FILE));
    if (fixedSize) setFixedSize(600, 400);
    else setMinimumSize(450, 250);
    setStyleSheet(QString::fromLatin1(kLightSheet));
    auto* layout = new QVBoxLayout(this);
    text_edit = new QTextEdit;
    text_edit->setReadOnly(true);
    text_edit->setMinimumSize(580, 360);
    layout->addWidget(text_edit);
}

bool DocumentDialog::loadMarkdown(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists()) return false;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return true;
    }
    text_edit->setHtml(markdownToHtml(QString::fromUtf8(file.readAll())));
    return true;
}

LicenseAgreement::LicenseAgreement() : DocumentDialog(QStringLiteral("License Agreement"), true) {
    QString error;
    if (!loadMarkdown(QStringLiteral("docs/licenses/EULA.md"), &error)) {
        logger().warning(QStringLiteral("EULA.md is missing."));
    } else if (!error.isEmpty()) {
        logger().error(QStringLiteral("Error occurred: ") + error);
    }
}

Shortcuts::Shortcuts() : DocumentDialog(QStringLiteral("Shortcuts"), false) {
    QString error;
    if (!loadMarkdown(QStringLiteral("docs/SHORTCUTS.md"), &error)) {
        prompts::warning(nullptr,
                         QStringLiteral("SHORTCUTS.md is missing. Please ensure it is present in the application directory."));
        logger().warning(QStringLiteral("SHORTCUTS.md is missing."));
    } else if (!error.isEmpty()) {
        prompts::critical(nullptr, QStringLiteral("An error occurred while reading the shortcuts file: ") + error);
        logger().error(QStringLiteral("Error occurred: ") + error);
    }
}

}  // namespace tess
