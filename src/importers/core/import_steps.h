#pragma once
// The openers' steps on the working database and on the translator's answers, apart from the
// dialogs that ask for them.

#include "platform/result.h"

#include <QString>
#include <QStringView>

namespace tess::importers {

// A language code typed by the translator: 1 to 6 characters (code points), taken as typed.
bool isValidLanguageCode(QStringView code);

// Whether `data` holds a source that is not NULL (an empty text counts): the source opener offers
// to clear the table when it does.
Result<bool> tableHasSource(const QString& dbPath);

// The bilingual opener's test: a non-NULL source, or failing that a non-NULL target.
Result<bool> tableHasSourceOrTarget(const QString& dbPath);

// Empties `data` ("DELETE FROM data"), committed at once.
Status clearTable(const QString& dbPath);

}  // namespace tess::importers
