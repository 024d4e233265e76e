#pragma once
// Steps the two openers share: how the table in place gives way to the new file, and how a
// failure reaches the translator.

#include "importers/core/import_messages.h"
#include "importers/core/segment_store.h"
#include "platform/result.h"

#include <functional>
#include <optional>

namespace tess {

class Workspace;

// One open at a time in a workspace, held by an opener from its first question to its last box.
// The GUI thread waits in dialogs' event loops all the while, where a shortcut, a timer or a
// queued call can reach an opener again; that second open shows the warning "A file is being
// opened. Please wait until it has finished." and does nothing else.
class OpeningScope {
public:
    explicit OpeningScope(Workspace& workspace);
    ~OpeningScope();
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

    // False when another open was under way: the warning has been shown.
    bool held() const { return m_workspace != nullptr; }

private:
    Workspace* m_workspace = nullptr;
};

// How the table in place gives way, decided before the file dialog. While a project holding
// segments is loaded nothing is asked yet: the project's question follows the read
// (confirmAfterRead) and the rows are replaced. Otherwise "Clear Table?" is asked now when the
// table holds something: Replace on "Yes", Append when there was nothing to ask about.
struct Replacement {
    importers::StoreMode mode = importers::StoreMode::Append;
    int projectSegments = 0;  // > 0: the project's question is still to come
};

// nullopt when the translator cancels or the table could not be counted (that failure is shown).
// `holdsContent` is only run when "Clear Table?" may be due. Nothing is emptied here: the loader
// empties `data` in the transaction that stores the new rows.
std::optional<Replacement> confirmReplacement(Workspace& workspace,
                                              const std::function<Result<bool>()>& holdsContent);

// After the file has been read, before the code questions: the project's question when it is
// due. False: the translator cancelled.
bool confirmAfterRead(Workspace& workspace, const Replacement& replacement);

// A reader's failure: logged once at ERROR (unless the reader has logged it) and shown in a
// critical "Error" box in the words of that reader.
void reportReadFailure(Workspace& workspace, importers::Reader reader, const Error& error);

// A failure of the working database that ends the import: "An error occurred: " and the message.
void reportDatabaseFailure(Workspace& workspace, const QString& message, bool alreadyLogged);

// A rebuild that failed after the file was read: "An error occurred while loading '<path>': "
// and the failure, logged and shown in a critical "Error" box.
void reportLoadFailure(Workspace& workspace, const QString& path, const QString& error);

}  // namespace tess
