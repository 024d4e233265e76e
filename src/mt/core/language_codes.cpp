/*
 * Turns the service's language entries into a map without duplicates, the map into combo items,
 * and a chosen item back into its code. The other functions look up a code or write lists as log
 * text. LanguageMap keeps codes and names as parallel lists, so the same index must always mean
 * the same language.
 */
#include "mt/core/language_codes.h"

#include "platform/service_text.h"

namespace tess::mt {

namespace {
// Backslashes are doubled first; the other order would double those just added before quotes. The
// text it's becomes 'it\'s'.
QString quoted(const QString& s) {
    QString escaped = s;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}
}  // namespace

LanguageMap languageMap(const QList<LanguageEntry>& entries) {
    LanguageMap map;
    for (const LanguageEntry& e : entries) {
        const QString name = e.name.isEmpty() ? e.code : e.name;
        // A repeated code changes only its name: en/English, fr/French, en/Anglais gives the codes
        // en, fr and the names Anglais, French.
        const qsizetype at = map.codes.indexOf(e.code);
        if (at >= 0) {
            map.names[at] = name;
        } else {
            map.codes.append(e.code);
            map.names.append(name);
        }
    }
    return map;
}

QString LanguageMap::text(const QString& apiKey) const {
    QStringList parts;
    for (qsizetype i = 0; i < codes.size(); ++i)
        parts.append(quoted(withoutKey(codes[i], apiKey)) + QStringLiteral(": ") + quoted(withoutKey(names[i], apiKey)));
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QString comboItemText(const QString& name, const QString& code) {
    return QStringLiteral("%1 (%2)").arg(name, code);
}

QStringList comboItems(const LanguageMap& map) {
    QStringList items;
    for (qsizetype i = 0; i < map.codes.size(); ++i) items.append(comboItemText(map.names[i], map.codes[i]));
    return items;
}

// "Chinese (Simplified) (zh-CN)" is cut after the last "(" to "zh-CN)" and then trimmed to
// "zh-CN". Without a "(" lastIndexOf() gives -1, so the cut starts at 0 and the whole text is
// kept.
QString codeFromItem(const QString& itemText) {
    QString code = itemText.mid(itemText.lastIndexOf(u'(') + 1);
    qsizetype begin = 0;
    qsizetype end = code.size();
    while (begin < end && code.at(begin) == u')') ++begin;
    while (end > begin && code.at(end - 1) == u')') --end;
    return code.mid(begin, end - begin);
}

bool listsCode(const QList<LanguageEntry>& entries, const QString& code) {
    return std::any_of(entries.cbegin(), entries.cend(), [&](const LanguageEntry& e) { return e.code == code; });
}

QString entriesText(const QList<LanguageEntry>& entries, const QString& apiKey) {
    QStringList parts;
    for (const LanguageEntry& e : entries) {
        // The key is masked before quoting, since escaping could change a key that holds a quote
        // or backslash.
        QString part = QStringLiteral("{'language': ") + quoted(withoutKey(e.code, apiKey));
        if (!e.name.isEmpty()) part += QStringLiteral(", 'name': ") + quoted(withoutKey(e.name, apiKey));
        parts.append(part + u'}');
    }
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString quotedList(const QStringList& items) {
    QStringList parts;
    for (const QString& s : items) parts.append(quoted(s));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

}  // namespace tess::mt
