/*
 * Passes grid requests on to the `operations` object and does nothing while that is null. News
 * travels the other way as signals, sent after the project fields are set. When a rebuild of the
 * grid throws, the store is written again from the grid.
 */
#include "app/workspace.h"

#include "app/prompts.h"

#include <QMetaMethod>
#include <QWidget>

namespace tess {

Workspace::Workspace(QWidget* w, QObject* parent) : QObject(parent), window(w) {}

Workspace::~Workspace() = default;

void Workspace::set_project(const QString& db_path, const QString& name, const QString& folder) {
    current_project_db_path = db_path;
    current_project_name = name;
    current_project_folder = folder;
    Q_EMIT project_changed();
}

// Three empty strings make hasProject() false; listeners get the same project_changed as for a
// load and must check which it was.
void Workspace::close_project() { set_project(QString(), QString(), QString()); }

bool Workspace::confirm_project_replacement(int segments) {
    const QString text = QStringLiteral("Project \"%1\" holds %2 segments. The new table will replace them when the "
                                        "project is saved. Continue?")
                             .arg(current_project_name)
                             .arg(segments);
    return prompts::show({window, QMessageBox::Question, QStringLiteral("Question"), text,
                          QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel}) == QMessageBox::Yes;
}

void Workspace::load_table(const QString& source_lang, const QString& target_lang, bool clear_table) {
    if (operations) operations->load_table(source_lang, target_lang, clear_table);
}

void Workspace::update_database() {
    if (operations) operations->update_database();
}

// Keeps the error text past the handlers so that the clean-up runs after them, rollback first: the
// rewrite must not join the failed read's transaction. With `operations` null nothing is loaded
// and the result is still nullopt.
std::optional<QString> Workspace::loadTableOrRestore(const QString& source_lang, const QString& target_lang) {
    QString error;
    try {
        load_table(source_lang, target_lang);
        return std::nullopt;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    // A read left half-way must not keep the database locked for every later open.
    conn.rollback();
    // The grid was left as it was; the store follows it back. A failure of this write is shown by
    // the mirror itself.
    update_database();
    return error;
}

void Workspace::table_settings() {
    if (operations) operations->table_settings();
}

void Workspace::clear_table() {
    if (operations) operations->clear_table();
}

void Workspace::update_stats() { Q_EMIT stats_requested(); }

bool Workspace::termbaseListened() const {
    // isSignalConnected() is protected in QObject, so pages cannot ask it themselves; a connection
    // from any receiver counts.
    return isSignalConnected(QMetaMethod::fromSignal(&Workspace::termbase_loaded));
}

}  // namespace tess
