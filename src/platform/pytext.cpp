/*
 * Classifies single code points, then builds the trimming, splitting and counting helpers on those
 * tests. The strip family and isBlank share two scans, one from each end; split and splitLines
 * walk the text once, left to right. Results are copies, except that stripView borrows the
 * caller's characters, which must outlive the view.
 */
#include "platform/pytext.h"


namespace tess::py {

bool isSpace(char32_t c) {
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    switch (c) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isCased(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        // Catches characters outside the letter categories that still have a case mapping.
        return QChar::toUpper(c) != c || QChar::toLower(c) != c;
    }
}

bool isLineBoundary(char32_t c) {
    switch (c) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x1C: case 0x1D: case 0x1E:
    case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

qsizetype length(QStringView s) {
    qsizetype n = s.size();
    // A surrogate pair is two units but one code point, so a pair takes one off; a lone surrogate
    // still counts as one.
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) --n;
    return n;
}

// White-space code points are all in the BMP, so scanning UTF-16 units is exact here.
static qsizetype firstNonSpace(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && isSpace(s[i].unicode())) ++i;
    return i;
}

static qsizetype endNonSpace(QStringView s) {
    qsizetype j = s.size();
    while (j > 0 && isSpace(s[j - 1].unicode())) --j;
    return j;
}

QString strip(QStringView s) {
    const qsizetype i = firstNonSpace(s);
    const qsizetype j = endNonSpace(s);
    // On an all-blank text the scans cross: three blanks give i = 3 and j = 0.
    return i >= j ? QString() : s.mid(i, j - i).toString();
}

QStringView stripView(QStringView s) {
    const qsizetype i = firstNonSpace(s);
    const qsizetype j = endNonSpace(s);
    return i >= j ? QStringView() : s.mid(i, j - i);
}

QString lstrip(QStringView s) { return s.mid(firstNonSpace(s)).toString(); }

QString rstrip(QStringView s) { return s.left(endNonSpace(s)).toString(); }

bool isBlank(QStringView s) { return firstNonSpace(s) == s.size(); }

QList<QString> split(QStringView s) {
    QList<QString> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        while (i < n && isSpace(s[i].unicode())) ++i;
        // Trailing white space ends here, before an empty word could be added.
        if (i >= n) break;
        qsizetype j = i;
        while (j < n && !isSpace(s[j].unicode())) ++j;
        out.append(s.mid(i, j - i).toString());
        i = j;
    }
    return out;
}

QList<QString> splitLines(QStringView s, bool keepEnds) {
    QList<QString> out;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const char16_t c = s[i].unicode();
        if (!isLineBoundary(c)) {
            ++i;
            continue;
        }
        qsizetype eol = i + 1;
        // "a\r\nb" must give "a" and "b" with no empty line between them.
        if (c == u'\r' && eol < n && s[eol] == u'\n') ++eol;
        out.append(s.mid(start, (keepEnds ? eol : i) - start).toString());
        start = i = eol;
    }
    // Text after the last boundary is a line too, but "a\n" gives just "a" and an empty text gives
    // no lines.
    if (start < n) out.append(s.mid(start).toString());
    return out;
}

QString lower(QStringView s) { return s.toString().toLower(); }

}  // namespace tess::py
