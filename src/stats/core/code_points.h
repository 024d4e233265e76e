#pragma once
// Walks a text code point by code point: a surrogate pair is one character, a lone surrogate
// stands for itself.

#include <QStringView>

namespace tess::stats {

// Calls fn(codePoint, utf16Index) for each character; stops early when fn returns false.
template <typename Fn>
void forEachCodePoint(QStringView s, Fn&& fn) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t u = s.at(i).unicode();
        char32_t c = u;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(u, s.at(i + 1).unicode());
            units = 2;
        }
        if (!fn(c, i)) return;
        i += units;
    }
}

}  // namespace tess::stats
