#pragma once
// Steps the two openers share: the clear question and how a failure reaches the translator.

#include "importers/core/import_messages.h"
#include "importers/core/segment_store.h"
#include "platform/result.h"

#include <optional>

namespace tess {

class Workspace;

// Asked when the table holds something: "Clear Table?". Replace on "Yes", Append when there was
// nothing to ask about, nullopt when the translator cancels or the table could not be counted
// (that failure is shown). Nothing is emptied here: the loader empties `data` in the transaction
// that stores the new rows.
std::optional<importers::StoreMode> confirmReplacement(Workspace& workspace, const Result<bool>& holdsContent);

// A reader's failure: logged once at ERROR (unless the reader has logged it) and shown in a
// critical "Error" box in the words of that reader.
void reportReadFailure(Workspace& workspace, importers::Reader reader, const Error& error);

// A failure of the working database that ends the import: "An error occurred: " and the message.
void reportDatabaseFailure(Workspace& workspace, const QString& message, bool alreadyLogged);

}  // namespace tess
