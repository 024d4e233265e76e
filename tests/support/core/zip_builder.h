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

// A package with content types, package relationships and the given word/document.xml.
QByteArray makeDocx(const QByteArray& documentXml);

// A whole word/document.xml: the WordprocessingML root (prefix w, plus r) around bodyXml.
QByteArray wordDocument(const QByteArray& bodyXml);

}  // namespace tess::test
