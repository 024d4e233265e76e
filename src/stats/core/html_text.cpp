#include "stats/core/html_text.h"

#include "platform/pytext.h"
#include "stats/core/html_entities.h"

#include <QHash>
#include <QList>
#include <array>
#include <vector>

namespace tess::stats {

namespace {

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool isHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Code points 0x80 to 0x9F in a numeric reference mean the characters of Windows-1252, as in HTML.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t numericReferenceValue(QStringView digits, int base) {
    char32_t value = 0;
    for (const QChar c : digits) {
        const int d = c.unicode() <= u'9' ? c.unicode() - u'0' : (c.unicode() | 0x20) - u'a' + 10;
        value = value * base + char32_t(d);
        if (value > 0x10FFFF) return 0xFFFD;  // also keeps the sum from overflowing
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F) return kWindows1252[value - 0x80];
    return value;
}

void appendCodePoints(QString& out, const std::u32string& points) {
    for (const char32_t c : points) out.append(QChar::fromUcs4(c));
}

// One reference at text[i] == '&'; appends its meaning (or the "&" alone) and returns the index
// after what it consumed.
qsizetype decodeOneReference(QStringView text, qsizetype i, QString& out) {
    const qsizetype n = text.size();
    if (i + 1 < n && text.at(i + 1) == u'#') {
        const bool hex = i + 2 < n && (text.at(i + 2) == u'x' || text.at(i + 2) == u'X');
        const qsizetype from = i + (hex ? 3 : 2);
        qsizetype k = from;
        while (k < n && (hex ? isHexDigit(text.at(k)) : isAsciiDigit(text.at(k)))) ++k;
        if (k == from) {
            out.append(u'&');
            return i + 1;
        }
        out.append(QChar::fromUcs4(numericReferenceValue(text.sliced(from, k - from), hex ? 16 : 10)));
        return (k < n && text.at(k) == u';') ? k + 1 : k;
    }
    static const QStringView stops = u"\t\n\f <&#;";
    qsizetype k = i + 1;
    while (k < n && k - i - 1 < 32 && !stops.contains(text.at(k))) ++k;
    if (k == i + 1) {
        out.append(u'&');
        return i + 1;
    }
    if (k < n && text.at(k) == u';') ++k;
    const QStringView name = text.sliced(i + 1, k - i - 1);
    if (const auto points = namedReference(name)) {
        appendCodePoints(out, *points);
        return k;
    }
    // The older names stand without their semicolon, even before other letters ("&copy2026").
    for (qsizetype len = name.size() - 1; len > 1; --len) {
        if (const auto points = namedReference(name.first(len))) {
            appendCodePoints(out, *points);
            return i + 1 + len;
        }
    }
    out.append(u'&');
    return i + 1;
}

bool isVoidElement(QStringView name) {
    static const QStringView voids[] = {u"area", u"base",  u"br",   u"col",    u"embed", u"hr",
                                        u"img",  u"input", u"link", u"meta",   u"param", u"source",
                                        u"track", u"wbr",  u"keygen", u"frame", u"basefont"};
    for (const QStringView v : voids)
        if (name == v) return true;
    return false;
}

bool isLeftOut(QStringView name) {
    return name == u"script" || name == u"style" || name == u"template" || name == u"rt" || name == u"rp";
}

// Reads the fragment from left to right, one item of markup at a time. Every search for the end
// of an item is bounded so that a fragment full of unfinished items ("a<b a<b …", "<!--<!--…")
// costs time in proportion to its length, not to its length squared.
class FragmentReader {
public:
    explicit FragmentReader(QStringView html) : s(html), n(html.size()) {}

    QString read() {
        qsizetype textStart = 0;
        qsizetype i = 0;
        while (i < n) {
            const qsizetype lt = s.indexOf(u'<', i);
            if (lt < 0) break;
            const qsizetype end = markupAt(lt, textStart);
            i = end < 0 ? lt + 1 : end;
            if (end >= 0) textStart = end;
        }
        flushText(textStart, n);
        return out;
    }

private:
    // Where the last occurrence of a closing text starts, found once: past it no item of markup
    // that needs that text can end, which is known without scanning the rest again.
    struct LastOccurrence {
        QStringView needle;
        qsizetype at = -2;  // not searched yet
    };

    // The first `last.needle` at or after `from`, or -1. A search that succeeds ends an item of
    // markup, so the text it passes is consumed and never searched again.
    qsizetype nextOf(LastOccurrence& last, qsizetype from) {
        if (last.at == -2) last.at = s.lastIndexOf(last.needle);
        return from > last.at ? -1 : s.indexOf(last.needle, from);
    }
    qsizetype nextGt(qsizetype from) { return nextOf(lastGt, from); }

    // Tries markup at s[lt] == '<'. Returns the index after it, or -1 when the "<" is plain text.
    // Text before the markup is flushed first.
    qsizetype markupAt(qsizetype lt, qsizetype textStart) {
        if (lt + 1 >= n) return -1;
        const QChar next = s.at(lt + 1);
        qsizetype end = -1;
        if (isAsciiLetter(next)) {
            end = startTag(lt, textStart);
        } else if (next == u'/') {
            end = endTag(lt, textStart);
        } else if (next == u'!') {
            end = bang(lt, textStart);
        } else if (next == u'?') {
            end = closeAt(nextGt(lt + 2), lt, textStart);
        }
        return end;
    }

    // Markup ending with the character at `gt` (or unfinished when gt < 0).
    qsizetype closeAt(qsizetype gt, qsizetype lt, qsizetype textStart) {
        if (gt < 0) return -1;
        flushText(textStart, lt);
        return gt + 1;
    }

    // Where a tag name starting at `from` ends: the first white space, "/" or ">" (n when none).
    // The "<"s of one run without such a character share that end, so it is found once per run.
    qsizetype tagNameEnd(qsizetype from) {
        if (from < nameRunFrom || from > nameRunEnd) {
            qsizetype k = from;
            while (k < n && !isHtmlSpace(s.at(k)) && s.at(k) != u'/' && s.at(k) != u'>') ++k;
            nameRunFrom = from;
            nameRunEnd = k;
        }
        return nameRunEnd;
    }

    // The ">" that ends a start tag whose attributes begin at k (quoted values skipped), or -1.
    // The walk depends on nothing but its position and whether a "=" came last, so a walk that
    // fails passes only through such states from which every walk fails. A walk that succeeds is
    // consumed and never revisited; so a state seen before means failure, and no stretch of text
    // is walked twice.
    qsizetype startTagEnd(qsizetype k) {
        bool afterEquals = false;
        while (k < n && s.at(k) != u'>') {
            if (!firstVisit(k, afterEquals)) return -1;
            const QChar c = s.at(k);
            if (afterEquals && (c == u'"' || c == u'\'')) {
                k = s.indexOf(c, k + 1);
                if (k < 0) return -1;
                afterEquals = false;
            } else if (c == u'=') {
                afterEquals = true;
            } else if (!isHtmlSpace(c)) {
                afterEquals = false;
            }
            ++k;
        }
        return k < n ? k : -1;
    }

    bool firstVisit(qsizetype k, bool afterEquals) {
        if (visited.empty()) visited.resize(size_t(2 * n));
        auto seen = visited[size_t(2 * k + (afterEquals ? 1 : 0))];
        if (seen) return false;
        seen = true;
        return true;
    }

    qsizetype startTag(qsizetype lt, qsizetype textStart) {
        const qsizetype nameEnd = tagNameEnd(lt + 1);
        const qsizetype gt = startTagEnd(nameEnd);
        if (gt < 0) return -1;
        flushText(textStart, lt);
        const QString name = s.sliced(lt + 1, nameEnd - lt - 1).toString().toLower();
        const bool selfClosing = s.at(gt - 1) == u'/';
        if (selfClosing || isVoidElement(name)) return gt + 1;
        if (name == u"script" || name == u"style") return skipRawText(name, gt + 1);
        open.append(name);
        ++openCount[name];
        if (isLeftOut(name)) ++leftOutOpen;
        return gt + 1;
    }

    // Script and style hold no markup up to their own end tag; their text is left out.
    qsizetype skipRawText(const QString& name, qsizetype from) {
        const QString closing = QStringLiteral("</") + name;
        for (qsizetype k = s.indexOf(closing, from, Qt::CaseInsensitive); k >= 0;
             k = s.indexOf(closing, k + 1, Qt::CaseInsensitive)) {
            const qsizetype after = k + closing.size();
            if (after < n && !isHtmlSpace(s.at(after)) && s.at(after) != u'/' && s.at(after) != u'>') continue;
            const qsizetype gt = s.indexOf(u'>', after);
            return gt < 0 ? n : gt + 1;
        }
        return n;
    }

    qsizetype endTag(qsizetype lt, qsizetype textStart) {
        if (lt + 2 >= n) return -1;
        if (!isAsciiLetter(s.at(lt + 2))) return closeAt(nextGt(lt + 2), lt, textStart);  // "</>", "</ x>"
        const qsizetype nameEnd = tagNameEnd(lt + 2);
        const qsizetype end = closeAt(nextGt(nameEnd), lt, textStart);
        if (end < 0) return -1;
        closeElement(s.sliced(lt + 2, nameEnd - lt - 2).toString().toLower());
        return end;
    }

    // Closes the innermost open element of that name and all inside it; a name that is not open
    // closes nothing (and is told apart without searching the open elements).
    void closeElement(const QString& name) {
        if (openCount.value(name) == 0) return;
        const qsizetype at = open.lastIndexOf(name);
        while (open.size() > at) {
            if (isLeftOut(open.last())) --leftOutOpen;
            --openCount[open.last()];
            open.removeLast();
        }
    }

    qsizetype bang(qsizetype lt, qsizetype textStart) {
        const QStringView rest = s.sliced(lt);
        if (rest.startsWith(u"<!--")) {
            if (rest.sliced(4).startsWith(u'>')) return closeAt(lt + 4, lt, textStart);
            if (rest.sliced(4).startsWith(u"->")) return closeAt(lt + 5, lt, textStart);
            const qsizetype close = nextOf(lastCommentEnd, lt + 4);
            return closeAt(close < 0 ? -1 : close + 2, lt, textStart);
        }
        if (rest.startsWith(u"<![CDATA[")) {
            const qsizetype close = nextOf(lastCdataEnd, lt + 9);
            if (close < 0) return -1;
            flushText(textStart, lt);
            if (!leftOutOpen) out.append(py::strip(s.sliced(lt + 9, close - lt - 9)));
            return close + 3;
        }
        return closeAt(nextGt(lt + 2), lt, textStart);
    }

    void flushText(qsizetype from, qsizetype to) {
        if (to <= from || leftOutOpen) return;
        const QStringView raw = s.sliced(from, to - from);
        out.append(py::strip(raw.contains(u'&') ? QStringView(decodeCharacterReferences(raw)) : raw));
    }

    QStringView s;
    qsizetype n;
    QString out;
    QList<QString> open;           // elements still open, innermost last
    QHash<QString, int> openCount; // how many times each name is open
    int leftOutOpen = 0;           // how many of them leave their text out
    LastOccurrence lastGt{u">"};
    LastOccurrence lastCommentEnd{u"-->"};
    LastOccurrence lastCdataEnd{u"]]>"};
    qsizetype nameRunFrom = -1, nameRunEnd = -1;
    std::vector<bool> visited;  // start-tag walk states: 2 * index + (a "=" came last)
};

}  // namespace

QString decodeCharacterReferences(QStringView text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) break;
        out.append(text.sliced(i, amp - i));
        i = decodeOneReference(text, amp, out);
    }
    out.append(text.sliced(i));
    return out;
}

QString htmlFragmentText(QStringView html) { return FragmentReader(html).read(); }

}  // namespace tess::stats
