#pragma once
// Builds ZIP archives in memory for tests of package readers, and minimal Word packages around a
// given main document part.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace tess::test {

using ZipEntries = QList<QPair<QString, QByteArray>>;

// Entries are deflated, in the order given.
QByteArray makeZip(const ZipEntries& entries);

// The archive with the uncompressed size that the member `name` declares (in its local header and
// in the central directory) set to `size`: an archive whose sizes lie. Fails the test (qFatal)
// when no such member is found.
QByteArray withDeclaredSize(QByteArray archive, const QString& name, quint32 size);

// A package with content types, package relationships and the given word/document.xml.
QByteArray makeDocx(const QByteArray& documentXml);

// A whole word/document.xml: the WordprocessingML root (prefix w, plus r) around bodyXml.
QByteArray wordDocument(const QByteArray& bodyXml);

}  // namespace tess::test
