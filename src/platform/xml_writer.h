#pragma once
// A small XML tree and a serializer whose output is fixed to the byte: attributes keep the order
// they were set in, an element without content is written as <x/> while one with empty text is
// written as <x></x>, carriage returns are written as references, and the line end and the
// declaration are the caller's. Qt's stream writer can do none of this exactly and drops
// characters XML cannot hold without saying so; here such a character fails the whole
// serialization before any byte is produced.
//
// Names are taken as written: a prefixed name is just "w:p", a namespace declaration is just an
// attribute named "xmlns" or "xmlns:w".

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace tess::xml {

struct Attribute {
    QString name;
    QString value;
    bool operator==(const Attribute&) const = default;
};

class Element {
public:
    Element() = default;
    explicit Element(QString name) : name(std::move(name)) {}
    Element(QString name, QString text) : name(std::move(name)), text(std::move(text)) {}

    // Sets an attribute; one that exists keeps its place and takes the new value.
    Element& setAttribute(const QString& attrName, const QString& value);
    std::optional<QString> attribute(QStringView attrName) const;

    // Appends a child and returns it. The reference is valid until the next child is appended to
    // this element.
    Element& addChild(QString childName);
    Element& addChild(QString childName, QString childText);
    Element& append(Element child);

    QString name;
    QList<Attribute> attributes;
    std::optional<QString> text;  // none: no text at all; empty: an empty text, written <x></x>
    std::vector<Element> children;
    QString tail;                 // text after the end tag, inside the parent (mixed content)
};

struct WriteOptions {
    QString declaration;                        // written as the first line when not empty
    bool pretty = true;                         // one element a line, indented
    QString indent = QStringLiteral("  ");      // per level of nesting
    QString lineEnd = QStringLiteral("\r\n");   // between lines, and for each line feed in text
    bool finalLineEnd = true;                   // a line end after the root's end tag
    bool asciiOnly = false;                     // non-ASCII characters as decimal references
};

// An XML 1.0 Char: tab, line feed, carriage return, U+0020..U+D7FF, U+E000..U+FFFD and
// U+10000..U+10FFFF. A lone surrogate half is not one.
bool isXmlChar(char32_t c);

struct UnwritableChar {
    qsizetype index;      // UTF-16 position in the text
    char32_t codePoint;   // a lone surrogate half is reported as itself
};
std::optional<UnwritableChar> findUnwritable(QStringView text);

// "U+000C", "U+1F600": how a character is named in messages.
QString codePointName(char32_t c);

// The message used when a text cannot be written: it quotes the start of the text and names the
// character, so the user can find the segment.
QString unwritableMessage(QStringView text, const UnwritableChar& bad);

// Pretty printing follows the usual rule for mixed content: inside an element that has text, or
// whose children carry tails, nothing is added, so its content is written exactly as held.
Result<QByteArray> serialize(const Element& root, const WriteOptions& options = {});

}  // namespace tess::xml
