#pragma once
// Writes Word documents (WordprocessingML in an Open Packaging Conventions ZIP package): body
// paragraphs made of runs, optional run properties per run, and the core document properties.
// The package is built whole in memory; saving replaces the destination whole or leaves it as
// it was.
//
// A package holds [Content_Types].xml, _rels/.rels, word/document.xml,
// word/_rels/document.xml.rels, word/styles.xml (a blank document's default fonts and the
// Normal style) and docProps/core.xml.

#include "platform/result.h"
#include "platform/xml_writer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tess::docx {

inline const QString W_NS = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString W14_NS = QStringLiteral("http://schemas.microsoft.com/office/word/2010/wordml");
inline const QString W15_NS = QStringLiteral("http://schemas.microsoft.com/office/word/2012/wordml");

// One run. Its text is written the WordprocessingML way: a tab becomes <w:tab/>, every line
// feed and every carriage return a <w:br/>, everything else <w:t> text (space-preserving where
// blanks lead or trail). `properties`, when set, is a w:rPr element as parseRunProperties gives it.
struct Run {
    QString text;
    std::optional<xml::Element> properties;
};

struct Paragraph {
    QList<Run> runs;  // none: an empty paragraph without a run
};

// Reads stored run-properties XML (a w:rPr element written on its own, carrying the namespace
// declarations it needs). Returns none unless the text is well-formed XML whose one root element
// is w:rPr of WordprocessingML, without a document type, and whose direct children in that
// namespace are run properties: empty, broken or foreign XML never reaches a document. Names are
// rewritten to the prefixes the written document declares (w, w14, w15); elements and attributes
// of any other namespace are left out, because a word processor refuses markup it does not know
// unless the document marks it as ignorable.
std::optional<xml::Element> parseRunProperties(const QString& stored);

// The core document properties. A property that is none is not written (a blank document's
// state); an empty text is written as an empty element.
struct CoreProperties {
    std::optional<QString> creator;      // dc:creator, shown as the author
    std::optional<QString> title;        // dc:title
    std::optional<QString> subject;      // dc:subject
    std::optional<QString> keywords;     // cp:keywords
    std::optional<QString> description;  // dc:description, shown as the comments
    std::optional<QString> lastModifiedBy;
    std::optional<QString> revision;
    std::optional<QDateTime> created;
    std::optional<QDateTime> modified;
};

// The longest text a core property may hold, in characters (code points).
constexpr qsizetype kCorePropertyMaxLength = 255;

// Fails, naming the property, when a text property is longer than kCorePropertyMaxLength.
Status checkCoreProperties(const CoreProperties& core);

// The part bytes, exposed for tests and for callers that assemble packages themselves.
Result<QByteArray> documentXml(const QList<Paragraph>& paragraphs);
Result<QByteArray> corePropertiesXml(const CoreProperties& core);

// The whole package. Fails on a text XML cannot carry (the message quotes the text and names
// the character) and on a core property over the limit.
Result<QByteArray> buildPackage(const QList<Paragraph>& paragraphs, const CoreProperties& core);

// The same around a document part already serialized (by documentXml), so that a caller can
// find a text XML cannot carry before it asks for the properties.
Result<QByteArray> buildPackage(const QByteArray& documentPart, const CoreProperties& core);

// buildPackage, then replaces the file at `path` whole; on any failure the file is untouched.
Status savePackage(const QString& path, const QList<Paragraph>& paragraphs, const CoreProperties& core);

}  // namespace tess::docx
