/*
 * Counts and cuts UTF-16 text by code points: a high surrogate followed by a low one is one
 * character, and an unpaired surrogate counts as one by itself.
 */
#include "mt/core/text_limit.h"

namespace tess::mt {

qsizetype codePointCount(const QString& text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

QString firstCodePoints(const QString& text, qsizetype limit) {
    qsizetype units = 0;
    // A limit of zero or less gives an empty text.
    for (qsizetype n = 0; n < limit && units < text.size(); ++n) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

}  // namespace tess::mt
