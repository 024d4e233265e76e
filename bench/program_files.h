#pragma once
// The files the program reads from its working directory besides those it makes itself, for
// benchmarks that start it in a temporary folder.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace tess::bench {

inline void installProgramFiles(const QString& to) {
    const QDir source(QStringLiteral(TESS_SOURCE_DIR));
    QDirIterator docs(source.filePath(QStringLiteral("docs")), QDir::Files, QDirIterator::Subdirectories);
    QStringList files = {source.filePath(QStringLiteral("assets/icons/logo.ico"))};
    while (docs.hasNext()) files << docs.next();
    for (const QString& file : files) {
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

}  // namespace tess::bench
