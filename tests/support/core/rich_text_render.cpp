/*
 * Walks the document block by block and fragment by fragment, turning each fragment's character
 * format into marks around its text.
 */
#include "support/core/rich_text_render.h"

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace tess::test {

QString renderRichText(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QString marks;
            // Only the exact Bold weight counts: demi-bold or black text gets no star.
            if (format.fontWeight() == QFont::Bold) marks += u'*';
            if (format.fontItalic()) marks += u'/';
            if (format.fontUnderline()) marks += u'_';
            QString closing = marks;
            std::reverse(closing.begin(), closing.end());
            line += marks + it.fragment().text() + closing;
        }
        lines << line;
    }
    return lines.join(u'\n');
}

}  // namespace tess::test
