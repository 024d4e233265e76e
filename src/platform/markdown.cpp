/*
 * Hands the text to md4c as UTF-8 and gathers the HTML pieces its callback delivers into one byte
 * array, decoded once the conversion has succeeded.
 */
#include "platform/markdown.h"

#include <md4c-html.h>

namespace tess {

Result<QString> markdownToHtml(const QString& markdown) {
    const QByteArray input = markdown.toUtf8();
    QByteArray output;
    const int status = md_html(
        input.constData(), MD_SIZE(input.size()),
        [](const MD_CHAR* text, MD_SIZE size, void* userdata) {
            // userdata is the &output passed below.
            static_cast<QByteArray*>(userdata)->append(text, qsizetype(size));
        },
        &output, 0, 0);
    if (status != 0) return makeError(QStringLiteral("The Markdown document could not be converted to HTML."));
    return QString::fromUtf8(output);
}

}  // namespace tess
