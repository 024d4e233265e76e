#pragma once
// Table creation: an empty table of a chosen number of rows with the two language codes as
// column headers, to be filled by typing instead of opening a document.

#include <QString>
#include <optional>

namespace tess {

class Workspace;

class CreateTable {
public:
    explicit CreateTable(Workspace& workspace);

    void create_table();
    void load_table_data(int num_rows, const QString& source_lang = {}, const QString& target_lang = {});

    Workspace& workspace;

private:
    // Asks for one language code until it is acceptable; nullopt when cancelled.
    std::optional<QString> askCode(const QString& title, const QString& label, const QString& current,
                                   const QString& refusal);
};

}  // namespace tess
