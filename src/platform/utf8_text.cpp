/*
 * Validates and decodes UTF-8, and splits decoded text into lines. decodeUtf8Strict() sets aside a
 * leading signature, has findFault() check the remaining bytes, and runs Qt's decoder only when no
 * fault is found, because that decoder replaces bad bytes instead of naming their position.
 */
#include "platform/utf8_text.h"

#include <QStringDecoder>

namespace tess::text {

namespace {

struct Utf8Fault {
    qsizetype position = -1;  // -1: the bytes are valid
    qsizetype length = 0;     // bytes taken by the faulty sequence
    const char* reason = "";
};

inline bool isContinuation(uchar b) { return (b & 0xC0) == 0x80; }

Utf8Fault findFault(const uchar* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int need = 0;
        // Only the second byte ever has a narrower range; later ones need just the continuation
        // pattern.
        uchar lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            // E0 9F BF would spell U+07FF, which fits in two bytes, so a lower second byte means
            // an overlong form.
            need = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            need = 2;
        } else if (b == 0xED) {
            need = 2, hi = 0x9F;  // no encoded surrogates
        } else if (b == 0xF0) {
            // In the same way, F0 8F BF BF would spell U+FFFF, which fits in three bytes.
            need = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            // F4 90 80 80 would be U+110000, just past the last code point.
            need = 3, hi = 0x8F;
        } else {
            // Reached by 80 to C1 (stray continuations and overlong two-byte leads) and F5 to FF.
            return {i, 1, "invalid start byte"};
        }
        for (int k = 1; k <= need; ++k) {
            // The fault spans all the bytes left, so E2 82 at the end of the input has length 2.
            if (i + k >= n) return {i, n - i, "unexpected end of data"};
            const uchar c = p[i + k];
            const bool ok = (k == 1) ? (c >= lo && c <= hi) : isContinuation(c);
            if (!ok) return {i, 1, "invalid continuation byte"};
        }
        i += need + 1;
    }
    return {};
}

}  // namespace

Result<QString> decodeUtf8Strict(QByteArrayView bytes) {
    qsizetype signature = 0;
    if (bytes.size() >= 3 && uchar(bytes[0]) == 0xEF && uchar(bytes[1]) == 0xBB && uchar(bytes[2]) == 0xBF)
        signature = 3;
    bytes = bytes.sliced(signature);
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const Utf8Fault fault = findFault(p, bytes.size());
    if (fault.position >= 0) {
        // Positions count from the start of the file, signature included.
        const qsizetype offset = fault.position + signature;
        // A fault at 5 of length 2 behind a signature is reported as "8-9". The byte itself is
        // looked up with fault.position, since p starts after the signature.
        QString what;
        if (fault.length > 1)
            what = QStringLiteral("bytes in position %1-%2").arg(offset).arg(offset + fault.length - 1);
        else
            what = QStringLiteral("byte 0x%1 in position %2")
                       .arg(uint(p[fault.position]), 2, 16, QLatin1Char('0'))
                       .arg(offset);
        return makeError(QStringLiteral("'utf-8' codec can't decode %1: %2").arg(what, QLatin1String(fault.reason)));
    }
    // Decode with the signature already removed, so that a further U+FEFF stays text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decoder.decode(bytes));
}

QList<QString> splitUniversalLines(QStringView text, bool keepEnds) {
    QList<QString> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        QString line = text.mid(start, i - start).toString();
        if (keepEnds) line += u'\n';
        lines.append(std::move(line));
        // Steps over the "\n" of a "\r\n" pair, which would otherwise yield an extra empty line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start).toString());
    return lines;
}

}  // namespace tess::text
