/*
 * Turns files into material for the aligner: TMX and TBX into language codes with text pairs, DOCX
 * and TXT into plain lists of segments. The file extension picks the reader. The two XML readers
 * work alike: load the bytes, check them, scan the whole document into a light structure, and only
 * then judge version or namespace and pick out usable units. The scanners keep a stack with one
 * entry for each open element, and an element whose text is read in one go is not pushed, since
 * its end tag is consumed with it.
 */
#include "aligner/core/aligner_readers.h"

#include "app/core/logger.h"
#include "importers/core/docx_reader.h"
#include "importers/core/import_error.h"
#include "importers/core/xml_input.h"
#include "platform/tbx_namespace.h"
#include "platform/pytext.h"
#include "platform/utf8_text.h"
#include "platform/xml_inline_text.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace tess::aligner {

namespace {

using importers::attributeValue;
using importers::kXmlNamespace;

const QString kTmxPrefix = QStringLiteral("Failed to read TMX file: ");
const QString kTbxPrefix = QStringLiteral("Failed to read TBX file: ");
const QString kTbxRefusal =
    QStringLiteral("Support is provided for the latest standard TBX-Min, version 3.0 only [ISO 30042:2019].");

QString orNone(const std::optional<QString>& s) { return s ? *s : QStringLiteral("None"); }

// Turns an empty text into an absent one, so a pair can have a side with nothing in it.
std::optional<QString> presentText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The log line and the box text are separate because some failures are only logged: the TBX reader
// passes an empty box text for input and parse errors.
AlignerReadResult failed(AlignerReadOutcome outcome, const QString& logLine, const QString& box) {
    logger().error(logLine);
    AlignerReadResult r;
    r.outcome = outcome;
    r.error_box = box;
    return r;
}

AlignerReadResult unexpected(const QString& description) {
    return failed(AlignerReadOutcome::Failed, QStringLiteral("Unexpected error: ") + description,
                  QStringLiteral("An unexpected error occurred: ") + description);
}

void logCodes(const AlignerReadResult& r) {
    logger().info(QStringLiteral("Source Language: ") + orNone(r.src_lang) + QStringLiteral(", Target Language: ") +
                  orNone(r.tgt_lang));
}

// --- TMX -----------------------------------------------------------------------------------

struct TmxVariant {
    std::optional<QString> lang;
    // Tells a variant with an empty seg, which can still form a pair, from one with no seg, which
    // cannot.
    bool hasSeg = false;
    QString seg;
};

// Units and variants belong to the innermost open one, so nesting in a broken file costs no
// more than a flat one.
struct TmxScan {
    std::optional<QString> version;
    QList<QList<TmxVariant>> units;
};

// Shared by both scanners: the TMX scan pushes Unit, Variant and Other, the TBX scan Entry,
// Section, TermSection and Other.
enum class Open : char { Other, Unit, Variant, Entry, Section, TermSection };

// An xml:lang that is present but empty counts as missing, so the plain lang attribute then
// decides.
std::optional<QString> tuvLang(const QXmlStreamAttributes& attributes) {
    const auto xmlLang = attributeValue(attributes, kXmlNamespace, u"lang");
    if (xmlLang && !xmlLang->isEmpty()) return xmlLang;
    return attributeValue(attributes, u"", u"lang");
}

void scanTmx(QXmlStreamReader& xml, TmxScan& scan) {
    QList<Open> stack;
    // Open units and variants are kept as positions, not pointers, because appending to the lists
    // can move their elements.
    QList<qsizetype> openUnits;
    QList<std::pair<qsizetype, qsizetype>> openVariants;  // (unit, variant)
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The stack cannot be empty here, because the reader reports an unmatched end tag as
            // an error and not as a token. This holds only while every start element is either
            // pushed or read through to its end.
            const Open kind = stack.takeLast();
            if (kind == Open::Unit) openUnits.removeLast();
            if (kind == Open::Variant) openVariants.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        // An empty stack means the root element. Its name is not checked; only its version is
        // kept.
        if (stack.isEmpty()) {
            scan.version = attributeValue(xml.attributes(), u"", u"version");
            stack.append(Open::Other);
            continue;
        }
        // Only elements in no namespace are recognised, so a file that declares a default
        // namespace yields no units.
        const bool plain = xml.namespaceUri().isEmpty();
        const QStringView name = xml.name();
        if (plain && name == u"tu") {
            openUnits.append(scan.units.size());
            scan.units.append(QList<TmxVariant>());
            stack.append(Open::Unit);
        } else if (plain && name == u"tuv" && !openUnits.isEmpty()) {
            auto& unit = scan.units[openUnits.last()];
            // The size before the append is the position the new variant will have.
            openVariants.append({openUnits.last(), unit.size()});
            unit.append(TmxVariant{tuvLang(xml.attributes()), false, {}});
            stack.append(Open::Variant);
        } else if (plain && name == u"seg" && !openVariants.isEmpty() &&
                   !scan.units[openVariants.last().first][openVariants.last().second].hasSeg) {
            // Reached only for the first seg of a variant; a further one is pushed as an ordinary
            // element and its text ignored.
            TmxVariant& v = scan.units[openVariants.last().first][openVariants.last().second];
            v.hasSeg = true;
            v.seg = xml::readInlineText(xml);  // returns on the seg's end element
        } else {
            stack.append(Open::Other);
        }
    }
}

// --- TBX -----------------------------------------------------------------------------------

struct TbxSection {
    std::optional<QString> lang;
    std::optional<QString> term;
};

struct TbxScan {
    // Stays absent when the root binds no default namespace, even if it binds the same address to
    // a prefix; readAlignerTbx refuses such a file.
    std::optional<QString> defaultNamespace;
    QList<QList<TbxSection>> entries;
};

struct OpenSection {
    qsizetype entry = -1;  // -1: a section outside any entry
    qsizetype index = 0;
    // Number of elements open around the section when it started.
    int depth = 0;
};

void readTbxTerm(QXmlStreamReader& xml, TbxScan& scan, const OpenSection& open) {
    // The text is read even if it is then dropped, because the call also consumes the term's end
    // tag, for which the scanner has pushed nothing.
    const QString text = xml::readInlineText(xml);  // returns on the term's end element
    if (open.entry < 0) return;
    TbxSection& section = scan.entries[open.entry][open.index];
    // The first term of a section wins, so later synonyms are ignored.
    if (!section.term) section.term = text;
}

// A term counts only as a direct child of a termSec with a langSec open further out. With the root
// at depth 0, a langSec at depth 4, its termSec at 5 and the term at 6, the test reads 4 < 5 and
// the term is taken.
void scanTbx(QXmlStreamReader& xml, TbxScan& scan) {
    QList<Open> stack;
    QList<qsizetype> openEntries;
    QList<OpenSection> openSections;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            const Open kind = stack.takeLast();
            if (kind == Open::Entry) openEntries.removeLast();
            if (kind == Open::Section) openSections.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const int depth = int(stack.size());
        if (depth == 0) {
            for (const auto& ns : xml.namespaceDeclarations())
                if (ns.prefix().isEmpty()) scan.defaultNamespace = ns.namespaceUri().toString();
            stack.append(Open::Other);
            continue;
        }
        const bool ours = xml.namespaceUri() == TBX_NAMESPACE;
        const QStringView name = xml.name();
        if (ours && name == u"conceptEntry") {
            openEntries.append(scan.entries.size());
            scan.entries.append(QList<TbxSection>());
            stack.append(Open::Entry);
        } else if (ours && name == u"langSec") {
            OpenSection open;
            open.depth = depth;
            // Outside an entry the section keeps entry -1, yet it is still pushed, so that its end
            // tag pops the right element and its terms are read and dropped.
            if (!openEntries.isEmpty()) {
                open.entry = openEntries.last();
                open.index = scan.entries[open.entry].size();
                scan.entries[open.entry].append(TbxSection{attributeValue(xml.attributes(), kXmlNamespace, u"lang"), {}});
            }
            openSections.append(open);
            stack.append(Open::Section);
        } else if (ours && name == u"termSec") {
            stack.append(Open::TermSection);
        } else if (ours && name == u"term" && stack.last() == Open::TermSection && !openSections.isEmpty() &&
                   openSections.last().depth < depth - 1) {
            readTbxTerm(xml, scan, openSections.last());
        } else {
            stack.append(Open::Other);
        }
    }
}

// Keeps the first non-empty code met, so an entry without a language cannot erase one found
// earlier.
void settleCode(std::optional<QString>& code, const std::optional<QString>& lang) {
    if ((!code || code->isEmpty()) && lang && !lang->isEmpty()) code = lang;
}

Result<QStringList> readTxtSegments(const QString& path) {
    auto text = importers::readUtf8File(path);  // drops a leading byte order mark
    if (!text) return text.error();
    QStringList segments;
    // Blank lines are left out, so segment numbers need not match line numbers: "a", "", " b "
    // gives the two segments "a" and "b".
    for (const QString& line : text::splitUniversalLines(*text)) {
        QString stripped = py::strip(line);
        if (!stripped.isEmpty()) segments.append(std::move(stripped));
    }
    return segments;
}

Result<QStringList> readDocxSegments(const QString& path) {
    auto docx = importers::DocxHandler::open(path, {}, 0);
    if (!docx) return docx.error();
    QStringList segments;
    for (const importers::DocxParagraph& paragraph : docx->doc) {
        QString text;
        // A paragraph may be split into several runs, for instance where the formatting changes,
        // so they are joined before the blank test. Unlike TXT lines, the text keeps its outer
        // spaces.
        for (const importers::DocxRun& run : paragraph) text += run.text;
        if (!py::isBlank(text)) segments.append(text);
    }
    return segments;
}

}  // namespace

// Returns the extension in lower case with its dot: "C:\x\Memo.TMX" gives ".tmx", and a name
// without a dot gives an empty string.
QString fileExtension(const QString& path) {
    QString name = path;
    const qsizetype slash = qMax(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0) name = name.mid(slash + 1);
    // Leading dots belong to the name and start no extension: ".tmx" gives an empty string, while
    // "..a.txt" has its last dot at 3, past the two leading ones, and gives ".txt".
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'.') ++start;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < start) return {};
    return name.mid(dot).toLower();
}

AlignerReadResult readAlignerTmx(const QString& file_path) {
    auto data = importers::readXmlFile(file_path, QStringLiteral("TMX files"));
    if (!data) return unexpected(data.error().message);
    // The raw bytes are checked before a parser is set up, so refused input is not scanned at all.
    if (auto guard = importers::checkXmlInput(*data); !guard) {
        const QString text = kTmxPrefix + guard.errorMessage();
        return failed(AlignerReadOutcome::Failed, text, text);
    }
    QXmlStreamReader xml(*data);
    importers::configureXmlReader(xml);
    TmxScan scan;
    scanTmx(xml, scan);
    // A parse error also ends the scan loop, leaving partial results, so it has to be ruled out
    // before the version or the units are looked at.
    if (xml.hasError()) {
        const QString text = kTmxPrefix + importers::xmlErrorText(xml);
        return failed(AlignerReadOutcome::Failed, text, text);
    }
    logger().info(QStringLiteral("Detected version: ") + orNone(scan.version));
    // An absent version compares unequal too, so a root without the attribute is refused like one
    // with another version.
    if (scan.version != QStringLiteral("1.4")) {
        const QString text = kTmxPrefix + QStringLiteral("Support is provided for version 1.4 only.");
        return failed(AlignerReadOutcome::Unsupported, text, text);
    }
    AlignerReadResult result;
    result.outcome = AlignerReadOutcome::Read;
    result.translations.reserve(scan.units.size());
    for (const QList<TmxVariant>& unit : scan.units) {
        // A unit that cannot give a pair is passed over; it must not cost the rest of the file.
        if (unit.size() != 2 || !unit[0].hasSeg || !unit[1].hasSeg) continue;
        // Overwritten by each usable unit, so the codes come from the last one; the TBX reader
        // keeps the first non-empty ones instead.
        result.src_lang = unit[0].lang;
        result.tgt_lang = unit[1].lang;
        result.translations.append(AlignerPair{presentText(unit[0].seg), presentText(unit[1].seg)});
    }
    if (result.translations.isEmpty()) {
        const QString text = kTmxPrefix + QStringLiteral("No segments found in TMX file.");
        return failed(AlignerReadOutcome::Unsupported, text, text);
    }
    logCodes(result);
    return result;
}

AlignerReadResult readAlignerTbx(const QString& file_path) {
    auto data = importers::readXmlFile(file_path, QStringLiteral("TBX files"));
    if (!data) return unexpected(data.error().message);
    if (auto guard = importers::checkXmlInput(*data); !guard)
        return failed(AlignerReadOutcome::Failed, kTbxPrefix + guard.errorMessage(), {});
    QXmlStreamReader xml(*data);
    importers::configureXmlReader(xml);
    TbxScan scan;
    scanTbx(xml, scan);
    if (xml.hasError()) return failed(AlignerReadOutcome::Failed, kTbxPrefix + importers::xmlErrorText(xml), {});
    if (scan.defaultNamespace != TBX_NAMESPACE)
        return failed(AlignerReadOutcome::Unsupported, kTbxPrefix + kTbxRefusal, kTbxPrefix + kTbxRefusal);
    AlignerReadResult result;
    result.outcome = AlignerReadOutcome::Read;
    for (const QList<TbxSection>& entry : scan.entries) {
        // Needs at least two sections and uses the first two in document order; further languages
        // are ignored, whereas the TMX reader skips a unit with more than two variants.
        if (entry.size() < 2) continue;
        // Settled before the terms are tested, so an entry lacking a term can still supply the
        // language codes.
        settleCode(result.src_lang, entry[0].lang);
        settleCode(result.tgt_lang, entry[1].lang);
        const auto& s = entry[0].term;
        const auto& t = entry[1].term;
        if (s && t && !s->isEmpty() && !t->isEmpty()) result.translations.append(AlignerPair{s, t});
    }
    // A file with no usable pairs still counts as read here, with an empty list, unlike in the TMX
    // reader.
    logCodes(result);
    return result;
}

// The error state of the result means only an unsupported extension. A file that was tried and
// failed comes back as a value whose outcome tells why, so callers must check both.
Result<AlignerReadResult> readAlignerBilingual(const QString& file_path) {
    const QString ext = fileExtension(file_path);
    if (ext == u".tmx") return readAlignerTmx(file_path);
    if (ext == u".tbx") return readAlignerTbx(file_path);
    return Error{kUnsupportedBilingual};
}

Result<QStringList> readAlignerSegments(const QString& file_path) {
    const QString ext = fileExtension(file_path);
    if (ext == u".docx") return readDocxSegments(file_path);
    if (ext == u".txt") return readTxtSegments(file_path);
    return Error{kUnsupportedFile};
}

}  // namespace tess::aligner
