/*
 * Looks up the office program and runs it once per conversion, waiting for it to end. The path
 * returned is worked out from the input's name and the target format, so success needs both exit
 * code 0 and a file at that path.
 */
#include "support/core/office_convert.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tess::test {

QString officeProgram() {
    QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (p.isEmpty()) p = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return p;
}

Result<QString> convertWithOffice(const QString& input, const QString& targetFormat, const QString& outDir) {
    const QString program = officeProgram();
    if (program.isEmpty()) return Error{QStringLiteral("LibreOffice is not installed")};
    QDir().mkpath(outDir);
    const QString profile = QUrl::fromLocalFile(QDir(outDir).absoluteFilePath(QStringLiteral(".office-profile"))).toString();
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(program, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                           QStringLiteral("--norestore"), QStringLiteral("--convert-to"), targetFormat,
                           QStringLiteral("--outdir"), outDir, input});
    // Waits up to four minutes. A program that never started also returns false here, and so ends
    // in the same error.
    if (!office.waitForFinished(240000)) {
        office.kill();
        office.waitForFinished();
        return Error{QStringLiteral("LibreOffice did not finish: ") + QString::fromLocal8Bit(office.readAll())};
    }
    // Only the part before the colon is the extension: "a.b.odt" converted to "txt:Text" is
    // expected as "a.b.txt", since completeBaseName drops just the last suffix.
    const QString extension = targetFormat.section(QLatin1Char(':'), 0, 0);
    const QString output = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + extension);
    if (office.exitCode() != 0 || !QFileInfo::exists(output))
        return Error{QStringLiteral("LibreOffice conversion failed: ") + QString::fromLocal8Bit(office.readAll())};
    return output;
}

}  // namespace tess::test
