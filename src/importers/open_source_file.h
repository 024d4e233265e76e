#pragma once
// Opening a source document (TXT, DOCX or PDF) into the translation table: the document is read
// whole on the GUI thread, a loader stores its segments, and the grid is rebuilt from the store
// with the language codes as column headers.
//
// The table the translator agreed to clear is replaced only once the new document has been read
// and stored: a cancelled dialog, a refused or unreadable file and a failed store all leave the
// grid, `data`, the codes, the style map and the recorded source document as they were.

#include <QString>
#include <optional>

namespace tess {

class Workspace;

class OpenSourceFile {
public:
    explicit OpenSourceFile(Workspace& workspace);

    void open_source_file();

    // Asks for one language code ("Source Language" or "Target Language") until the answer has
    // 1 to 6 characters; nullopt when the translator cancels.
    std::optional<QString> get_language_code(const QString& prompt);

    Workspace& workspace;
};

}  // namespace tess
