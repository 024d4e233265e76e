#pragma once
// Strict UTF-8 decoding and universal-newline line splitting for text files read from disk.

#include "platform/result.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace tess::text {

// Decodes bytes that must be valid UTF-8 (no overlong forms, no encoded surrogates, nothing past
// U+10FFFF). A leading byte order mark is dropped: it is an encoding signature, not text.
// On failure the message names the first offending byte and its position in the file.
Result<QString> decodeUtf8Strict(QByteArrayView bytes);

// Splits text into lines at "\n", "\r\n" and "\r" only (a text-mode file's line ends). A final
// line end adds no empty line after it. With keepEnds each line keeps its end, translated to "\n".
QList<QString> splitUniversalLines(QStringView text, bool keepEnds = false);

}  // namespace tess::text
