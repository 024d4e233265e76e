/*
 * Turns the bytes of a written Word document into values a test can compare. The zip helpers open
 * the archive anew on each call and report failure through an empty result. docxParagraphs() takes
 * the XML of the document part, lets the importer split it into runs, and reads each run's
 * formatting from its raw properties. formattedSpans() then reduces those runs to a form that does
 * not depend on where they were cut.
 */
#include "support/core/docx_inspect.h"

#include "importers/core/docx_reader.h"
#include "platform/docx_package.h"

#include <QXmlStreamReader>

namespace tess::test {

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// An element without a value means on, so a bare w:b is bold. The value "none" switches off
// underline alone, since w:u names a line style instead of a plain on or off.
bool switchedOn(const QXmlStreamAttributes& a, bool isUnderline) {
    const QString v = a.value(kW, QStringLiteral("val")).toString();
    if (v.isEmpty()) return true;
    if (v == u"false" || v == u"0" || v == u"off") return false;
    return !(isUnderline && v == u"none");
}

// Bold, italic and underline as the direct children of a stand-alone w:rPr say.
void readFlags(const QString& properties, DocxRun& run) {
    QXmlStreamReader r(properties);
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement) --depth;
        if (token != QXmlStreamReader::StartElement) continue;
        // The root w:rPr has depth 1 and its children depth 2. The increment comes first in the
        // condition so that skipped elements are counted too and match their end elements.
        if (++depth != 2 || r.namespaceUri() != kW) continue;
        if (r.name() == u"b") run.bold = switchedOn(r.attributes(), false);
        if (r.name() == u"i") run.italic = switchedOn(r.attributes(), false);
        if (r.name() == u"u") run.underline = switchedOn(r.attributes(), true);
    }
    if (r.hasError()) qFatal("run properties do not parse: %s", qPrintable(r.errorString()));
}

}  // namespace

QStringList zipEntryNames(const QByteArray& archive) {
    auto package = docx::Package::openBytes(archive);
    return package ? package->partNames() : QStringList();
}

// Gives nullopt both when the archive does not open and when the part cannot be read.
std::optional<QByteArray> zipEntry(const QByteArray& archive, const QString& name) {
    auto package = docx::Package::openBytes(archive);
    if (!package) return std::nullopt;
    auto part = package->readPart(name);
    if (!part) return std::nullopt;
    return *part;
}

QList<DocxRuns> docxParagraphs(const QByteArray& documentXml) {
    auto body = importers::parseDocumentBody(documentXml);
    if (!body) qFatal("document.xml does not parse: %s", qPrintable(body.errorMessage()));
    QList<DocxRuns> paragraphs;
    for (const importers::DocxParagraph& p : *body) {
        DocxRuns runs;
        for (const importers::DocxRun& r : p) {
            DocxRun run;
            run.text = r.text;
            run.hasProperties = r.hasProperties;
            if (r.hasProperties) readFlags(r.properties, run);
            runs.append(run);
        }
        paragraphs.append(runs);
    }
    return paragraphs;
}

QStringList formattedSpans(const DocxRuns& runs) {
    QStringList spans;
    QString text, flags;
    for (const DocxRun& run : runs) {
        if (run.text.isEmpty()) continue;
        QString f;
        if (run.bold) f += QLatin1Char('b');
        if (run.italic) f += QLatin1Char('i');
        if (run.underline) f += QLatin1Char('u');
        // A change of flags closes the span collected so far. Bold "Hel", bold "lo" and plain " x"
        // become "Hello|b" and " x|".
        if (!text.isEmpty() && f != flags) {
            spans << text + QLatin1Char('|') + flags;
            text.clear();
        }
        text += run.text;
        flags = f;
    }
    if (!text.isEmpty()) spans << text + QLatin1Char('|') + flags;
    return spans;
}

}  // namespace tess::test
