#pragma once
// The aligner's own readers. A bilingual file (TMX 1.4, TBX-Min) is paired by position inside
// each unit: the first variant or language section is the source side, the second the target
// side, whatever languages they carry. A monolingual file (DOCX, TXT) gives its non-blank
// paragraphs or lines in order. These rules differ from document import's readers of the same
// formats; the XML plumbing (safe parser set-up, inline text) is shared with them.

#include "platform/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tess::aligner {

enum class AlignerReadOutcome {
    Read,         // the pairs as found (never empty from TMX; may be empty from TBX)
    Unsupported,  // refused after a message of the reader's own: show nothing more
    Failed,       // any other failure: no pairs
};

struct AlignerPair {
    std::optional<QString> source;  // absent: the file gave no text for this side
    std::optional<QString> target;
    bool operator==(const AlignerPair&) const = default;
};

struct AlignerReadResult {
    AlignerReadOutcome outcome = AlignerReadOutcome::Failed;
    QList<AlignerPair> translations;
    std::optional<QString> src_lang;
    std::optional<QString> tgt_lang;
    // The text of the error box the reader asks for (critical, "Error"); empty when none. The log
    // record has already been written.
    QString error_box;
};

inline const QString kUnsupportedBilingual = QStringLiteral("Unsupported bilingual file format.");
inline const QString kUnsupportedFile = QStringLiteral("Unsupported file format.");

// The file name's extension from its last dot, lower-cased; dots that open the name do not count
// (".txt" alone has none). Empty when there is none.
QString fileExtension(const QString& path);

// TMX 1.4. The root's version must be exactly "1.4". Each tu with exactly two tuv gives a pair:
// each side is the whole text of the first seg below its tuv (inline markup resolved, native code
// dropped), absent when that text is empty; a unit whose tuv has no seg is skipped. The codes are
// those of the last pair's two tuv (xml:lang, else plain lang).
AlignerReadResult readAlignerTmx(const QString& file_path);

// TBX-Min. The root must declare "urn:iso:std:iso:30042:ed-2" as its default namespace. Each
// conceptEntry with at least two langSec gives a pair when the first term (directly in a termSec)
// of its first two sections both have text. Each code is the first non-empty xml:lang met on its
// side. A file without pairs is a read with an empty list.
AlignerReadResult readAlignerTbx(const QString& file_path);

// ".tmx" or ".tbx" by extension in any case; any other gives the error "Unsupported bilingual
// file format.".
Result<AlignerReadResult> readAlignerBilingual(const QString& file_path);

// The segments of a monolingual document: ".docx" the body paragraphs whose text is not blank,
// untrimmed; ".txt" the lines of the UTF-8 file (ends LF, CR LF or CR; a leading byte order mark
// dropped) that are not blank, trimmed. Any other extension, exchange files included, gives
// "Unsupported file format."; an unreadable file gives its reason.
Result<QStringList> readAlignerSegments(const QString& file_path);

}  // namespace tess::aligner
