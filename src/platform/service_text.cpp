#include "platform/service_text.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <string>

namespace tess {

namespace {

// The key inside a JSON string as nlohmann's dump writes it.
QString jsonEscaped(const QString& key) {
    QString out;
    for (const QChar c : key) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else out += c;
        }
    }
    return out;
}

// Only the blanks and tabs a server drops around a header value.
QString blanksTrimmed(const QString& key) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = key.size();
    while (begin < end && blank(key[begin])) ++begin;
    while (end > begin && blank(key[end - 1])) --end;
    return key.mid(begin, end - begin);
}

bool isBreak(char32_t c) {
    const auto category = QChar::category(c);
    return QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

}  // namespace

QString withoutKey(QString text, const QString& key) {
    // The whole key first: once it is masked, its trimmed form cannot leave a blank behind.
    const QString trimmed = blanksTrimmed(key);
    for (const QString& form : {key, trimmed != key ? trimmed : QString()}) {
        if (form.isEmpty()) continue;
        text.replace(form, QStringLiteral("***"));
        const QString escaped = jsonEscaped(form);
        if (escaped != form) text.replace(escaped, QStringLiteral("***"));
    }
    return text;
}

bool holdsControlCharacter(const QString& key) {
    return std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString shortServiceText(const QString& text, const QString& key, int maxChars) {
    // The key goes first: a cut through it would otherwise leave its first characters behind.
    // And once more after the breaks became blanks, which can join a key that holds a blank.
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
    const QString joined = withoutKey(QString::fromUcs4(chars.data(), qsizetype(chars.size())), key);
    if (maxChars <= 0) return joined;
    qsizetype cutAt = 0;
    qsizetype i = 0;
    for (int count = 0; i < joined.size(); ++count) {
        if (count == maxChars - 1) cutAt = i;
        if (count == maxChars) return joined.left(cutAt) + QChar(0x2026);
        const bool pair = joined[i].isHighSurrogate() && i + 1 < joined.size() && joined[i + 1].isLowSurrogate();
        i += pair ? 2 : 1;
    }
    return joined;
}

}  // namespace tess
