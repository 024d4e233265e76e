#pragma once
// DOCX source documents: one segment a body paragraph, with every run that carries run
// properties wrapped in a pair of formatting tags ("<-N->text<-N->") whose number keys the run's
// properties XML in the style map.

#include "importers/core/import_error.h"
#include "platform/result.h"
#include "platform/style_map.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tess::importers {

// Style number -> the run-properties element (w:rPr) written out as stand-alone XML.
using StyleMap = tess::StyleMap;

inline QString formattingTag(int number) { return QStringLiteral("<-%1->").arg(number); }

struct DocxRun {
    QString text;
    bool hasProperties = false;
    QString properties;  // the serialised w:rPr when hasProperties
};
using DocxParagraph = QList<DocxRun>;

// The body paragraphs (direct children of w:body) of a WordprocessingML main document part, each
// with its direct runs. A run's text is its w:t text, w:tab and w:ptab as "\t", w:br (no type or
// textWrapping) and w:cr as "\n", w:noBreakHyphen as "-"; nothing else contributes.
// Runs inside a w:hyperlink of the paragraph count as its runs. Equal run properties share one
// stored text, and the distinct ones may not exceed maxPropertiesChars in all (real documents stay
// far below the default; a hostile one cannot fill memory through the style map).
// A body of more than maxParagraphs paragraphs is refused as soon as the next one starts, with a
// TooManyLines error (whose message the caller, who knows the file, supplies); other failures
// are BrokenPackage errors.
constexpr qsizetype kMaxRunPropertiesChars = 32'000'000;
Result<QList<DocxParagraph>> parseDocumentBody(const QByteArray& documentXml,
                                               qsizetype maxPropertiesChars = kMaxRunPropertiesChars,
                                               qsizetype maxParagraphs = kParagraphCap);

class DocxHandler {
public:
    // Opens the package and parses its main document at once. No package at the path gives the
    // Content error "The selected file is not a valid .docx file."; a missing or unreadable file
    // FileMissing or FileUnreadable; a package that is no readable Word document BrokenPackage;
    // a body of more than kParagraphCap paragraphs tooManyParagraphsError(file_path).
    static Result<DocxHandler> open(const QString& file_path, StyleMap styles, int style_counter);
    static Result<DocxHandler> openBytes(const QByteArray& docx, StyleMap styles, int style_counter);

    // One text per body paragraph. Numbers the formatted runs from style_counter + 1 on and
    // writes their properties into styles (replacing entries of the same number); afterwards
    // style_counter is the number of the last pair written.
    QStringList read_file();

    QString file_path;
    StyleMap styles;
    int style_counter = 0;
    QList<DocxParagraph> doc;
};

}  // namespace tess::importers
