#pragma once
// Language codes between the service's list, the page's combo items and the grid's header labels.

#include "mt/core/translation_api.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tess::mt {

// The service's codes in reply order, each once: a code named twice keeps its first place and
// takes the later name; a missing name shows the code itself.
struct LanguageMap {
    QStringList codes;
    QStringList names;
    bool isEmpty() const { return codes.isEmpty(); }
    QString text(const QString& apiKey) const;  // for the log: {'en': 'English', ...}, the key masked
};
LanguageMap languageMap(const QList<LanguageEntry>& entries);

// "English (en)"
QString comboItemText(const QString& name, const QString& code);
QStringList comboItems(const LanguageMap& map);

// The code of a combo item: what follows the last "(", without ")" at either end; blanks stay.
QString codeFromItem(const QString& itemText);

// Exact comparison: letter case and every character count.
bool listsCode(const QList<LanguageEntry>& entries, const QString& code);

// "[{'language': 'en', 'name': 'English'}, ...]" for the log, the key masked: the names and codes
// are the service's text, which may echo it.
QString entriesText(const QList<LanguageEntry>& entries, const QString& apiKey);
// "['en', 'fr', '']" for the log.
QString quotedList(const QStringList& items);

}  // namespace tess::mt
