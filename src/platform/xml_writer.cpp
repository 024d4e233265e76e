/*
 * Holds an XML tree and turns it into UTF-8 bytes in two passes. serialize first walks the whole
 * tree and the declaration looking for names and characters it must refuse, and the first problem
 * found becomes the error. Only then does Writer walk the tree again, appending to one string that
 * is encoded at the end. Its escaping relies on the first pass, so nothing may reach Writer
 * unchecked. Both passes recurse once per nesting level.
 */
#include "platform/xml_writer.h"


namespace tess::xml {

Element& Element::setAttribute(const QString& attrName, const QString& value) {
    for (Attribute& a : attributes) {
        if (a.name == attrName) {
            a.value = value;
            return *this;
        }
    }
    attributes.append(Attribute{attrName, value});
    return *this;
}

std::optional<QString> Element::attribute(QStringView attrName) const {
    for (const Attribute& a : attributes)
        if (a.name == attrName) return a.value;
    return std::nullopt;
}

Element& Element::addChild(QString childName) {
    children.emplace_back(std::move(childName));
    return children.back();
}

Element& Element::addChild(QString childName, QString childText) {
    children.emplace_back(std::move(childName), std::move(childText));
    return children.back();
}

Element& Element::append(Element child) {
    children.push_back(std::move(child));
    return children.back();
}

bool isXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;  // surrogate halves
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

std::optional<UnwritableChar> findUnwritable(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // A high half is accepted only with a low half right after it, and the pair is stepped
        // over as one. A low half met on its own falls through to isXmlChar, which refuses the
        // surrogate range.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                ++i;  // every supplementary code point is an XML Char
                continue;
            }
            return UnwritableChar{i, u};
        }
        if (!isXmlChar(u)) return UnwritableChar{i, u};
    }
    return std::nullopt;
}

QString codePointName(char32_t c) {
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString unwritableMessage(QStringView text, const UnwritableChar& bad) {
    constexpr qsizetype kShown = 40;
    QString shown;
    qsizetype count = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The limit counts code points, not UTF-16 units: a pair moves i by two but count by one, so
    // the quote is never cut inside a pair.
    while (i < n && count < kShown) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        ++i;
        // The quote itself must stay printable: other characters XML refuses are shown by name.
        if (isXmlChar(c) && c >= 0x20) shown += QString::fromUcs4(&c, 1);
        else if (c == 0x09 || c == 0x0A || c == 0x0D) shown += QLatin1Char(' ');
        else shown += QStringLiteral("[%1]").arg(codePointName(c));
        ++count;
    }
    if (i < n) shown += QStringLiteral("...");
    // Both values go into one arg call, so a "%2" inside the quoted text is not taken for a
    // placeholder.
    return QStringLiteral("The text \"%1\" holds the character %2, which XML files cannot store.")
        .arg(shown, codePointName(bad.codePoint));
}

namespace {

bool isValidName(QStringView name) {
    if (name.isEmpty()) return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // These characters would end or break a tag. A colon passes, which lets "w:p" through as
        // one name.
        if (u <= 0x20 || u == '<' || u == '>' || u == '&' || u == '"' || u == '\'' || u == '=' ||
            u == '/' || u == '?' || u == '!')
            return false;
    }
    return !findUnwritable(name).has_value();
}

Status checkText(QStringView s) {
    if (auto bad = findUnwritable(s)) return Error{unwritableMessage(s, *bad)};
    return {};
}

Status checkTree(const Element& e) {
    if (!isValidName(e.name)) return Error{QStringLiteral("Invalid XML element name \"%1\".").arg(e.name)};
    for (const Attribute& a : e.attributes) {
        if (!isValidName(a.name)) return Error{QStringLiteral("Invalid XML attribute name \"%1\".").arg(a.name)};
        if (auto s = checkText(a.value); !s) return s;
    }
    if (e.text) {
        if (auto s = checkText(*e.text); !s) return s;
    }
    // The tail is checked before the children, so its error wins over one in a child, although the
    // children are written first.
    if (auto s = checkText(e.tail); !s) return s;
    for (const Element& c : e.children)
        if (auto s = checkTree(c); !s) return s;
    return {};
}

class Writer {
public:
    explicit Writer(const WriteOptions& o) : m_o(o) {}

    // prettyHere tells whether the parent lets whitespace be added around this element. Once false
    // it stays false for the whole subtree.
    void element(const Element& e, int level, bool prettyHere) {
        if (prettyHere)
            for (int i = 0; i < level; ++i) m_out += m_o.indent;
        m_out += QLatin1Char('<');
        m_out += e.name;
        for (const Attribute& a : e.attributes) {
            m_out += QLatin1Char(' ');
            m_out += a.name;
            m_out += QLatin1String("=\"");
            escape(a.value, true);
            m_out += QLatin1Char('"');
        }
        if (!e.text && e.children.empty()) {
            m_out += QLatin1String("/>");
        } else {
            m_out += QLatin1Char('>');
            if (e.text) escape(*e.text, false);
            if (!e.children.empty()) {
                // Text that is set but empty also counts as mixed. For example, p with text "a"
                // and a child b with tail "c" gives <p>a<b/>c</p> on one line.
                bool mixed = e.text.has_value();
                for (const Element& c : e.children) mixed = mixed || !c.tail.isEmpty();
                const bool prettyInside = prettyHere && !mixed;
                // The parent writes the line ends and each child only its own indent: a holding b
                // gives <a>, line end, indent, <b/>, line end, </a>.
                if (prettyInside) m_out += m_o.lineEnd;
                for (const Element& c : e.children) {
                    element(c, level + 1, prettyInside);
                    if (prettyInside) m_out += m_o.lineEnd;
                }
                if (prettyInside)
                    for (int i = 0; i < level; ++i) m_out += m_o.indent;
            }
            m_out += QLatin1String("</");
            m_out += e.name;
            m_out += QLatin1Char('>');
        }
        escape(e.tail, false);
    }

    void raw(const QString& s) { m_out += s; }
    // Moves the buffer out, so this must be the last call on a writer.
    QString take() { return std::move(m_out); }

private:
    // The tree was checked before writing, so every surrogate half here belongs to a pair.
    void escape(QStringView s, bool inAttribute) {
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = s[i].unicode();
            switch (u) {
            case '&': m_out += QLatin1String("&amp;"); continue;
            case '<': m_out += QLatin1String("&lt;"); continue;
            case '>': m_out += QLatin1String("&gt;"); continue;
            // An XML parser turns a raw carriage return into a line feed, and a raw tab or line
            // feed in an attribute into a space; references keep them. In text, a line feed
            // becomes the chosen line end.
            case '\r': m_out += QLatin1String("&#13;"); continue;
            case '"':
                if (inAttribute) m_out += QLatin1String("&quot;");
                else m_out += QLatin1Char('"');
                continue;
            case '\t':
                if (inAttribute) m_out += QLatin1String("&#9;");
                else m_out += QLatin1Char('\t');
                continue;
            case '\n':
                if (inAttribute) m_out += QLatin1String("&#10;");
                else m_out += m_o.lineEnd;
                continue;
            default:
                break;
            }
            if (u < 0x80 || !m_o.asciiOnly) {
                m_out += QChar(u);
                continue;
            }
            char32_t c = u;
            // A reference must name the whole code point, so the pair is joined first: D83D DE00
            // becomes &#128512;.
            if (QChar::isHighSurrogate(u) && i + 1 < n) c = QChar::surrogateToUcs4(u, s[++i].unicode());
            m_out += QLatin1String("&#") + QString::number(uint(c)) + QLatin1Char(';');
        }
    }

    // Held by reference, so the options must outlive the writer.
    const WriteOptions& m_o;
    QString m_out;
};

}  // namespace

Result<QByteArray> serialize(const Element& root, const WriteOptions& options) {
    if (auto s = checkTree(root); !s) return s.error();
    // The declaration is written raw, since escaping would destroy its angle brackets; only its
    // characters are checked.
    if (auto s = checkText(options.declaration); !s) return s.error();
    Writer w(options);
    if (!options.declaration.isEmpty()) {
        w.raw(options.declaration);
        w.raw(options.lineEnd);
    }
    w.element(root, 0, options.pretty);
    if (options.finalLineEnd) w.raw(options.lineEnd);
    return w.take().toUtf8();
}

}  // namespace tess::xml
