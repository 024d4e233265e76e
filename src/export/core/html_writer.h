#pragma once
// The target column as a simple HTML page: a segment written in capitals becomes a heading,
// every other segment a paragraph.

#include "export/core/export_text.h"

namespace tess::exporter {

enum class HtmlBlock { Empty, Heading, Paragraph };

// Term marks unwrapped first, then formatting tags removed (so a tag assembled by unwrapping
// goes too); nothing trimmed.
QString cleanHtmlText(const QString& target);

// Decided on the cleaned text: empty or white space only -> Empty; equal to its full upper-case
// form and holding at least one cased letter -> Heading; otherwise Paragraph. Text without any
// cased letter (digits, punctuation, Chinese) has no capitals to shout with, so it stays a
// paragraph.
HtmlBlock htmlBlockOf(const QString& cleaned);

// The file's bytes: UTF-8, the HTML 4.0 Strict document type, the head line, one line per row's
// target, and "</body></html>" with no line end after it. Lines end in CR LF; a line break inside
// a target is a line break of the file, a line feed and a CR LF both becoming CR LF (a CR LF is
// never doubled into CR CR LF). Fails on text UTF-8 cannot store.
Result<QByteArray> htmlBytes(const QList<ExportRow>& rows);

// An empty path writes nothing and logs nothing. Otherwise the bytes are built, replace the file
// whole (a failure leaves it as it was) and "HTML file saved: <path>" is logged.
Status saveHtml(const QString& fileName, const QList<ExportRow>& rows);

}  // namespace tess::exporter
