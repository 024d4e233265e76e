#pragma once
// DOCX source documents: one segment a body paragraph, with every run that carries run
// properties wrapped in a pair of formatting tags ("<-N->text<-N->") whose number keys the run's
// properties XML in the style map.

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
// Failures are BrokenPackage errors.
Result<QList<DocxParagraph>> parseDocumentBody(const QByteArray& documentXml);

class DocxHandler {
public:
    // Opens the package and parses its main document at once. No package at the path gives the
    // Content error "The selected file is not a valid .docx file."; a missing or unreadable file
    // FileMissing or FileUnreadable; a package that is no readable Word document BrokenPackage.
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
