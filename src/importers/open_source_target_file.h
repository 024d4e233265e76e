#pragma once
// Opening a bilingual file (tab-delimited text, CSV, TBX, TMX, XLIFF) into the translation table:
// its pairs fill both columns and its two language codes become the column headers.
//
// As with a source document, the file is read on a worker under the progress dialog, and the
// table is replaced only once the file has been read and its pairs stored; every failure on the
// way is shown and leaves the table and the loaded project as they were.

#include <QString>
#include <functional>

class QWidget;

namespace tess {

class Workspace;

// The header question of the tab-delimited and CSV readers: true when the translator answers
// "Yes" (the first line names the two languages); "No", Escape and closing the box mean data.
bool ask_header_option(QWidget* window);

class OpenSourceTargetFile {
public:
    explicit OpenSourceTargetFile(Workspace& workspace);

    void open_source_target_file();

    Workspace& workspace;
    // Runs on the reading worker just before the file is read (nothing by default): a test holds
    // a read there, or makes it fail, to see what the window does meanwhile.
    std::function<void()> before_read;
};

}  // namespace tess
