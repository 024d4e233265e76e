#pragma once
// Every path of the program is relative to the working directory: each test gets a fresh one.

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tess::test {

class TempWorkdir {
public:
    // Makes a new empty directory, changes into it and (by default) creates "settings" and
    // "databases" as a normal installation has them.
    explicit TempWorkdir(bool withStandardFolders = true);
    ~TempWorkdir();  // changes back to the previous directory; the temporary one is removed

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes bytes to a path relative to the working directory, creating folders.
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

    // Copies the program's run-time documents and window icon from the source tree.
    void installAppData() const;

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Absolute path of a file under tests/data.
QString dataPath(const QString& relative);
QByteArray readData(const QString& relative);

}  // namespace tess::test
