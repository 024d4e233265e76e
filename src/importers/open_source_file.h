#pragma once
// Opening a source document (TXT, DOCX or PDF) into the translation table: the document is read
// whole on a worker under the progress dialog, a loader stores its segments, and the grid is
// rebuilt from the store with the language codes as column headers.
//
// The table the translator agreed to clear is replaced only once the new document has been read
// and stored: a cancelled dialog, a refused or unreadable file and a failed store all leave the
// grid, `data`, the codes, the style map, the recorded source document and the loaded project as
// they were. A loaded project stays loaded and receives the document at its next save.

#include <QString>
#include <functional>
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
    // Runs on the reading worker just before the document is read (nothing by default): a test
    // holds a read there, or makes it fail, to see what the window does meanwhile.
    std::function<void()> before_read;
};

}  // namespace tess
