#include "platform/service_text.h"

#include <QList>
#include <string>

namespace tess {

QString withoutKey(QString text, const QString& key) {
    if (!key.isEmpty()) text.replace(key, QStringLiteral("***"));
    return text;
}

namespace {

bool isBreak(char32_t c) {
    const auto category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

}  // namespace

QString shortServiceText(const QString& text, const QString& key, int maxChars) {
    // The key goes first: a cut through it would otherwise leave its first characters behind.
    const QString masked = withoutKey(text, key);
    std::u32string chars;
    bool blank = false;
    for (const uint code : masked.toUcs4()) {
        const char32_t c = code;
        if (isBreak(c)) {
            blank = !chars.empty();
            continue;
        }
        if (blank) chars.push_back(U' ');
        blank = false;
        chars.push_back(c);
    }
    if (maxChars > 0 && chars.size() > std::size_t(maxChars)) {
        chars.resize(std::size_t(maxChars - 1));
        chars.push_back(U'\u2026');
    }
    return QString::fromUcs4(chars.data(), qsizetype(chars.size()));
}

}  // namespace tess
