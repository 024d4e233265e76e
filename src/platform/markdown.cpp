#include "platform/markdown.h"

#include <md4c-html.h>

namespace tess {

QString markdownToHtml(const QString& markdown) {
    const QByteArray input = markdown.toUtf8();
    QByteArray output;
    md_html(
        input.constData(), MD_SIZE(input.size()),
        [](const MD_CHAR* text, MD_SIZE size, void* userdata) {
            static_cast<QByteArray*>(userdata)->append(text, qsizetype(size));
        },
        &output, MD_DIALECT_GITHUB, 0);
    return QString::fromUtf8(output);
}

}  // namespace tess
