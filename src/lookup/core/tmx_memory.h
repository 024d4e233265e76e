#pragma once
// A TMX 1.4 translation memory read and checked completely before anything uses it.
//
// Accepted: a document whose root (any name) has version="1.4", with a `header` element and at
// least one `tu` element somewhere below the root, element names without a namespace. Otherwise
// the memory is refused with REFUSAL_TEXT. A document that cannot be read or parsed, or a chosen
// `tuv` without `seg`, is a failure with its own description. A unit with fewer than two `tuv`
// children, which TMX allows, is skipped and counted, and the count is logged. Segment texts are whole (text after inline markup included); a unit whose source
// or target segment has no text at all is skipped.
//
// Source and target variant: where the unit's or the header's `srclang` names the language of one
// of the unit's `tuv` children, that one is the source and the first `tuv` of another language the
// target; otherwise the first `tuv` is the source and the second the target.

#include "platform/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tess::lookup {

inline const QString TMX_REFUSAL_TEXT = QStringLiteral("Support is provided for version 1.4 only.");

// tess::Error::code of a refusal and of any other failure.
inline constexpr int TMX_REFUSED = 1;
inline constexpr int TMX_FAILED = 2;

struct MemoryUnit {
    QString source;      // the source segment's text as read (markup resolved, nothing cleaned)
    QString target;
    QString sourceLang;  // xml:lang, else lang, of the variant; a null string when it has neither
    QString targetLang;
};

struct TranslationMemory {
    QList<MemoryUnit> units;  // in document order
    int skippedUnits = 0;     // units left out because a chosen segment has no text
    int singleVariantUnits = 0;  // units left out because they have fewer than two tuv elements
};

// Larger files are refused with a message that names the cap; only regular files are read.
inline constexpr qint64 TMX_FILE_SIZE_LIMIT = 512LL * 1024 * 1024;

Result<TranslationMemory> readTranslationMemory(const QString& path);
Result<TranslationMemory> parseTranslationMemory(const QByteArray& document);

}  // namespace tess::lookup
