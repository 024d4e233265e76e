/*
 * Gives a test a temporary folder as its current directory and restores the former one at the end.
 * File access through the class goes by the folder's own path, so it still works if the test
 * changes directory meanwhile.
 */
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace tess::test {

// m_previous is declared before m_dir and is set before the change of directory below.
TempWorkdir::TempWorkdir(bool withStandardFolders) : m_previous(QDir::currentPath()) {
    if (!m_dir.isValid()) qFatal("cannot create a temporary working directory");
    QDir::setCurrent(m_dir.path());
    if (withStandardFolders) {
        QDir().mkpath(QStringLiteral("settings"));
        QDir().mkpath(QStringLiteral("databases"));
    }
}

// Runs before m_dir is destroyed, so the process has left the folder by the time it is removed.
TempWorkdir::~TempWorkdir() { QDir::setCurrent(m_previous); }

void TempWorkdir::writeFile(const QString& relative, const QByteArray& bytes) const {
    const QString full = m_dir.filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write test file");
}

QByteArray TempWorkdir::readFile(const QString& relative) const {
    QFile f(m_dir.filePath(relative));
    // A file that cannot be opened reads as empty, just like an empty file; check existence
    // separately where that matters.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void TempWorkdir::installAppData() const {
    const QString src = QStringLiteral(TESS_SOURCE_DIR);
    for (const char* rel : {"docs/SHORTCUTS.md", "docs/licenses/EULA.md", "assets/icons/logo.ico"}) {
        const QString r = QString::fromLatin1(rel);
        QFile in(src + QLatin1Char('/') + r);
        // A document absent from the source tree is skipped without failing the test.
        if (in.open(QIODevice::ReadOnly)) writeFile(r, in.readAll());
    }
}

QString dataPath(const QString& relative) { return QStringLiteral(TESS_TEST_DATA_DIR "/") + relative; }

QByteArray readData(const QString& relative) {
    QFile f(dataPath(relative));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing test data file");
    return f.readAll();
}

}  // namespace tess::test
