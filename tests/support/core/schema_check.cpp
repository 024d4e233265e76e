/*
 * Picks the xmllint arguments for a schema, runs the tool on one file and turns its exit code and
 * error output into a text that is empty on success. Call schemaCheckUnavailable first: it tests
 * for the tool and the schema folder, which schemaErrors takes for granted.
 */
#include "support/core/schema_check.h"

#include "support/core/prerequisites.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tess::test {

namespace {

// TESS_SCHEMAS_DIR points elsewhere (or nowhere, to see the checks report their skip).
QString schemasDir() {
    // The default applies only when the variable is unset; one set to the empty text is used as it
    // is, finds no folder and so leads to a skip.
    return QDir::cleanPath(qEnvironmentVariable("TESS_SCHEMAS_DIR", QStringLiteral(TESS_SOURCE_DIR "/../shared/schemas")));
}

QStringList schemaArgs(Schema schema) {
    const QString dir = schemasDir();
    switch (schema) {
    case Schema::Tmx14: return {QStringLiteral("--dtdvalid"), dir + QStringLiteral("/tmx14/tmx14.dtd")};
    case Schema::Xliff20: return {QStringLiteral("--schema"), dir + QStringLiteral("/xliff20/xliff_core_2.0.xsd")};
    case Schema::TbxCore: return {QStringLiteral("--relaxng"), dir + QStringLiteral("/tbx/TBXcoreStructV03.rng")};
    }
    return {};
}

}  // namespace

// Has a side effect: any reason found is also noted for the program's exit code, so call it only
// where a skip follows.
QString schemaCheckUnavailable() {
    QString why;
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) why = QStringLiteral("xmllint is not installed");
    else if (!QFileInfo::exists(schemasDir())) why = QStringLiteral("no schemas at ") + schemasDir();
    if (!why.isEmpty()) notePrerequisiteMissing();
    return why;
}

QString schemaErrors(const QString& file, Schema schema) {
    QProcess p;
    // --nonet: the schemas import nothing from the network, and must not try.
    p.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout"), QStringLiteral("--nonet")} + schemaArgs(schema) + QStringList{file});
    // A tool that cannot start and one that runs beyond 60 seconds give the same text.
    if (!p.waitForStarted() || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("xmllint did not finish");
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return QString();
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

}  // namespace tess::test
