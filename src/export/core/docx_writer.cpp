/*
 * Builds a DOCX file from the rows' target texts, one paragraph per row. An empty style map
 * selects plain mode, where tags are just dropped; otherwise each paragraph is cut into runs that
 * take their formatting from the tag numbers. The export goes through style saving, serialization,
 * style reloading, metadata, packaging and the file write in that order, and the first failure is
 * logged and ends it.
 */
#include "export/core/docx_writer.h"

#include "app/core/logger.h"
#include "export/core/document_text.h"
#include "platform/atomic_file.h"
#include "platform/pytext.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tess::exporter {

namespace {

// The lazy middle part ends a stretch at the nearest following tag on the same line, and that
// closing tag is used up: "<-1->a<-2->b<-3->" holds one stretch, "<-1->a<-2->", not two
// overlapping ones.
const QRegularExpression& taggedStretch() {
    static const QRegularExpression re(QStringLiteral("<-\\p{Nd}+->[^\\n]*?<-\\p{Nd}+->"));
    return re;
}

const QRegularExpression& firstTag() {
    static const QRegularExpression re(QStringLiteral("<-(\\p{Nd}+)->"));
    return re;
}

// The first tag picks the style for the whole piece, even for text before it, and every tag is
// deleted from the text. A number too large for an int or absent from the map leaves the run
// without properties.
docx::Run pieceRun(const QString& piece, const StyleMap& styles) {
    const QRegularExpressionMatch tag = firstTag().match(piece);
    if (!tag.hasMatch()) return docx::Run{piece, std::nullopt};
    docx::Run run{removeFormattingTags(piece), std::nullopt};
    if (const std::optional<int> number = tagNumber(tag.capturedView(1))) {
        const auto it = styles.constFind(*number);
        if (it != styles.constEnd()) run.properties = docx::parseRunProperties(*it);
    }
    return run;
}

void logFailure(const Error& e) { logger().error(QStringLiteral("Error saving DOCX file: ") + e.message); }

}  // namespace

DocxMode docxModeFor(const StyleMap& styles) {
    return styles.isEmpty() ? DocxMode::Plain : DocxMode::Styled;
}

// Unwrapping comes first so that "<-˹1˺->" turns into the tag "<-1->" and is deleted with the
// others. An empty result gives a paragraph with no run.
docx::Paragraph plainDocxParagraph(const QString& target) {
    const QString text = removeFormattingTags(unwrapTermMarks(target));
    docx::Paragraph p;
    if (!text.isEmpty()) p.runs.append(docx::Run{text, std::nullopt});
    return p;
}

// Splits the text into stretches and the pieces around them: "x<-1->a<-2->b" gives the runs "x",
// "a" in style 1, and "b". Empty pieces are appended too, so even an empty target gets one run.
docx::Paragraph styledDocxParagraph(const QString& target, const StyleMap& styles) {
    const QString text = unwrapTermMarks(target);
    docx::Paragraph p;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = taggedStretch().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        p.runs.append(pieceRun(text.mid(from, m.capturedStart() - from), styles));
        p.runs.append(pieceRun(m.captured(), styles));
        from = m.capturedEnd();
    }
    p.runs.append(pieceRun(text.mid(from), styles));
    return p;
}

QList<docx::Paragraph> docxBody(const QList<ExportRow>& rows, const StyleMap& styles) {
    const bool styled = docxModeFor(styles) == DocxMode::Styled;
    QList<docx::Paragraph> body;
    body.reserve(rows.size());
    for (const ExportRow& r : rows) body.append(styled ? styledDocxParagraph(r.target, styles) : plainDocxParagraph(r.target));
    return body;
}

QString docxMetadataFieldName(DocxMetadataField field) {
    switch (field) {
    case DocxMetadataField::Author: return QStringLiteral("Author");
    case DocxMetadataField::Title: return QStringLiteral("Title");
    case DocxMetadataField::Subject: return QStringLiteral("Subject");
    case DocxMetadataField::Keywords: return QStringLiteral("Keywords");
    case DocxMetadataField::Comments: return QStringLiteral("Comments");
    }
    return {};
}

// An answer that was not accepted and a blank one both give an empty string, for which
// docxCoreProperties may put in a default author or comments; other input keeps its outer spaces.
QString docxMetadataAnswer(bool accepted, const QString& typed) {
    return accepted && !py::isBlank(typed) ? typed : QString();
}

// No answers at all gives the default author and comments in either mode. With answers, empty
// comments fall back to the default only in plain mode; styled mode leaves them empty.
docx::CoreProperties docxCoreProperties(const std::optional<DocxMetadataAnswers>& answers, DocxMode mode) {
    docx::CoreProperties core;
    if (!answers) {
        core.creator = DOCX_DEFAULT_AUTHOR;
        core.description = DOCX_DEFAULT_COMMENTS;
        return core;
    }
    core.creator = answers->author.isEmpty() ? DOCX_DEFAULT_AUTHOR : answers->author;
    core.title = answers->title;
    core.subject = answers->subject;
    core.keywords = answers->keywords;
    if (!answers->comments.isEmpty()) core.description = answers->comments;
    else core.description = mode == DocxMode::Plain ? DOCX_DEFAULT_COMMENTS : QString();
    return core;
}

Status exportDocx(const QString& fileName, const QList<ExportRow>& rows, const StyleMap& styles,
                  const DocxExportHooks& hooks, const QDateTime& now) {
    const DocxMode mode = docxModeFor(styles);
    const auto failed = [](const Error& e) -> Status {
        logFailure(e);
        return e;
    };

    // Nothing below undoes this save, so it stands even if a later step fails.
    if (mode == DocxMode::Styled && hooks.saveStyleMap) {
        logger().info(QStringLiteral("Saving styles to: ") + hooks.styleMapPath);
        if (auto s = hooks.saveStyleMap(hooks.styleMapPath); !s) return failed(s.error());
        logger().info(QStringLiteral("Styles saved successfully."));
    }

    // Serialized at once: a text XML cannot carry ends the export before any question is asked.
    auto document = docx::documentXml(docxBody(rows, styles));
    if (!document) return failed(document.error());

    // The body is already serialized, so what this hook loads does not change the runs of this
    // export.
    if (mode == DocxMode::Styled && hooks.reloadStyleMap && QFileInfo::exists(hooks.styleMapPath)) {
        logger().info(QStringLiteral("Loading styles from: ") + hooks.styleMapPath);
        if (auto s = hooks.reloadStyleMap(hooks.styleMapPath); !s) return failed(s.error());
        logger().info(QStringLiteral("Styles loaded successfully."));
    }

    const std::optional<DocxMetadataAnswers> answers = hooks.askMetadata ? hooks.askMetadata() : std::nullopt;
    docx::CoreProperties core = docxCoreProperties(answers, mode);
    core.revision = QStringLiteral("1");
    core.created = now;
    core.modified = now;

    auto bytes = docx::buildPackage(*document, core);
    if (!bytes) return failed(bytes.error());
    if (auto s = writeFileAtomically(fileName, *bytes); !s) return failed(s.error());
    logger().info((mode == DocxMode::Styled ? QStringLiteral("DOCX file saved (with styles): ")
                                            : QStringLiteral("DOCX file saved (no styles): ")) +
                  fileName);
    return {};
}

}  // namespace tess::exporter
