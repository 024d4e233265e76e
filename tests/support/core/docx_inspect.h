#pragma once
// Looks inside written Word documents through the program's own package reader and body parser:
// parts, and the body's paragraphs as runs with the formatting a reader sees.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tess::test {

QStringList zipEntryNames(const QByteArray& archive);
std::optional<QByteArray> zipEntry(const QByteArray& archive, const QString& name);

struct DocxRun {
    QString text;            // w:t as written, w:tab as a tab, w:br and w:cr as a line feed
    bool hasProperties = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const DocxRun&) const = default;
};
using DocxRuns = QList<DocxRun>;

// The body's direct paragraphs, each as its direct runs. Fails the test (qFatal) on a part that
// does not parse.
QList<DocxRuns> docxParagraphs(const QByteArray& documentXml);

// Joins neighbouring runs of the same bold/italic/underline state and drops empty ones, so that
// documents whose producers cut runs differently compare equal: "text|biu" per span.
QStringList formattedSpans(const DocxRuns& runs);

}  // namespace tess::test
