// The termbase page's operations: opening, creating, saving and clearing termbases, and editing
// the codes and rows of the term table.

#include "termbase/termbase.h"

#include "app/core/logger.h"
#include "app/core/working_store.h"
#include "app/prompts.h"
#include "platform/atomic_file.h"
#include "platform/pytext.h"
#include "termbase/code_questions.h"
#include "termbase/core/term_rows.h"
#include "termbase/term_table.h"

#include <QHeaderView>

namespace tess {

namespace {
const QString kTbxFilter = QStringLiteral("TermBase eXchange files (*.tbx)");
// The save dialogs add it to a name typed without one, before they ask about replacing a file,
// so their question and the page's same-file check both see the name that is written.
const QString kTbxSuffix = QStringLiteral("tbx");
// Claim and release have to pass the same name, hence one constant for both.
const QString kWriterName = QStringLiteral("termbase page");
const QString kImportBusyText =
    QStringLiteral("A termbase is being imported. Please wait until it has finished.");
}  // namespace

// After true the caller has to call releaseDatabase on every path. After false the user has
// already been told, and the caller just returns.
bool Termbase::claimDatabase() {
    if (store::claimTermbaseWriter(kWriterName)) return true;
    prompts::warning(window, kImportBusyText);
    return false;
}

void Termbase::releaseDatabase() { store::releaseTermbaseWriter(kWriterName); }

// Does not claim the database itself: open_termbase and save_termbase hold the claim around this
// call.
Status Termbase::save_to_database(const termbase::TermRows& term_dict) {
    return store::replaceTermbase(TERMBASE_DB, term_dict);
}

void Termbase::open_termbase() {
    const QString path = prompts::current().getOpenFileName({window, QStringLiteral("Open Termbase File"), QString(), kTbxFilter}).path;
    if (path.isEmpty()) return;
    // Nothing on the page changes unless the file could be read: a later save must never write
    // over a file whose reading failed.
    const Result<termbase::OpenedTermbase> opened = termbase::readTermbaseFile(path);
    if (!opened) {
        // kReadError is worded as unexpected, any other code as a file that could not be read as
        // TBX. For the unexpected case the log and the box differ slightly in wording.
        const bool unexpected = opened.error().code == termbase::kReadError;
        const QString text = (unexpected ? QStringLiteral("Unexpected error: ") : QStringLiteral("Failed to read TBX file: ")) +
                             opened.errorMessage();
        logger().error(text);
        prompts::critical(window, unexpected ? QStringLiteral("An unexpected error occurred: ") + opened.errorMessage() : text);
        return;
    }
    // Claimed after reading but before the first change to the page, so a running import leaves
    // the table, the codes and current_file as they were.
    if (!claimDatabase()) return;
    setCodes(opened->sourceCode, opened->targetCode);
    load_terms(opened->terms);
    current_file = path;
    // The outcome is kept rather than acted on at once: the claim still has to be released, the
    // rows fitted and the left-out content recorded, even when the database could not be written.
    const Status mirrored = save_to_database(opened->terms);
    releaseDatabase();
    apply_table_sizes();
    // Set before the error return below, so a later save to this file asks first even if the
    // database write failed. m_leftOut describes m_partlyShownFile, so the two change together.
    m_leftOut = opened->leftOut;
    if (m_leftOut.any()) m_partlyShownFile = path;
    else m_partlyShownFile.clear();
    if (!mirrored) {
        logger().error(QStringLiteral("Unexpected error: ") + mirrored.errorMessage());
        prompts::critical(window, QStringLiteral("An unexpected error occurred: ") + mirrored.errorMessage());
        return;
    }
    if (!m_leftOut.any()) {
        prompts::info(window, QStringLiteral("Termbase successfully imported and loaded."));
        return;
    }
    // The three-argument arg fills all places in one pass, so a percent sign and digit inside a
    // code or the summary are not taken for a place.
    prompts::warning(window, QStringLiteral("Termbase successfully imported and loaded.\n\n"
                                            "The table shows one term per language for %1 and %2. Left out: %3. "
                                            "Saving to this file asks before replacing it.")
                                 .arg(opened->sourceCode, opened->targetCode, termbase::leftOutText(m_leftOut)));
}

void Termbase::create_termbase() {
    // Every answer is gathered first: a cancelled prompt leaves the page as it was.
    const auto sourceAnswer = prompts::current().getText({this, QStringLiteral("Create Termbase"), QStringLiteral("Enter Source Language Code:")});
    if (!sourceAnswer) return;
    const auto targetAnswer = prompts::current().getText({this, QStringLiteral("Create Termbase"), QStringLiteral("Enter Target Language Code:")});
    if (!targetAnswer) return;
    const QString source = termbase::codeFromAnswer(*sourceAnswer, QStringLiteral("Source"));
    const QString target = termbase::codeFromAnswer(*targetAnswer, QStringLiteral("Target"));
    if (const Status codes = termbase::checkCodes(source, target); !codes) {
        prompts::warning(window, codes.errorMessage());
        return;
    }
    const QString path = prompts::current().getSaveFileName({this, QStringLiteral("Create Termbase"), QString(), kTbxFilter, kTbxSuffix}).path;
    if (path.isEmpty()) return;
    prompts::IntQuestion rowsQuestion{this, QStringLiteral("Rows"), QStringLiteral("Enter the number of rows:")};
    // Zero rows is a valid answer and gives an empty table.
    rowsQuestion.minimum = 0;
    rowsQuestion.maximum = termbase::kMaxNewRows;
    const auto rows = prompts::current().getInt(rowsQuestion);
    if (!rows) return;

    // The new file is written without entries, and before the page changes: if building or writing
    // it fails, the old table and current_file remain. The requested rows exist only in the table
    // until a save, and the database is not touched here.
    const Result<QByteArray> bytes = termbase::termbaseBytes(source, target, {});
    // A failure to build the bytes is carried into the same Status as a failed write, so one
    // branch reports both.
    const Status written = bytes ? writeFileAtomically(path, *bytes) : Status(bytes.error());
    if (!written) {
        logger().error(QStringLiteral("Failed to create file: ") + written.errorMessage());
        prompts::critical(window, QStringLiteral("Failed to create file: ") + written.errorMessage());
        return;
    }
    // Raising or lowering the count alone would keep the old text in the rows that remain. From
    // zero, the new rows start without items, so item() gives null for them until something is
    // entered.
    termbase_table->setRowCount(0);
    termbase_table->setRowCount(termbase::boundedRowCount(*rows));
    setCodes(source, target);
    current_file = path;
    // The new file may have the same path as the one opened before, whose extra content is now
    // gone, so saving to it needs no question.
    m_partlyShownFile.clear();
    apply_table_sizes();
    prompts::info(window, QStringLiteral("New termbase created."));
}

// Settles codes and target first, then builds the whole document in memory, and only then claims
// the database and writes. A cancelled prompt, a failed build or a running import thus leaves both
// the file and the database untouched.
void Termbase::save_termbase() {
    if (!ensureTagCodes()) return;
    const QString path = chooseSaveTarget();
    if (path.isEmpty()) return;
    QList<exporter::TbxEntry> entries;
    entries.reserve(termbase_table->rowCount());
    for (int r = 0; r < termbase_table->rowCount(); ++r) {
        const QTableWidgetItem* s = termbase_table->item(r, 0);
        const QTableWidgetItem* t = termbase_table->item(r, 1);
        // A row lacking an item in either column is left out, while the others keep their own row
        // number: if row 1 of three has no target item, the entries carry 0 and 2.
        if (s && t) entries.append({r, s->text(), t->text()});
    }
    const QString fail = QStringLiteral("Failed to save file: ");
    const Result<QByteArray> bytes = termbase::termbaseBytes(label(0), label(1), entries);
    if (!bytes) {
        logger().error(fail + bytes.errorMessage());
        prompts::critical(window, fail + bytes.errorMessage());
        return;
    }
    if (!claimDatabase()) return;
    Status saved = writeFileAtomically(path, *bytes);
    // Holds also when the user reached this path through the save dialog. It is done before the
    // database write, since it depends on the file alone.
    if (saved && path == m_partlyShownFile) m_partlyShownFile.clear();  // it now holds what the table shows
    // Runs only once the file is written. The file gets the entries as they stand in the table,
    // the database the list that mergeBySource returns.
    if (saved) saved = save_to_database(termbase::mergeBySource(entries));
    releaseDatabase();
    if (!saved) {
        logger().error(fail + saved.errorMessage());
        prompts::critical(window, fail + saved.errorMessage());
        return;
    }
    prompts::info(window, QStringLiteral("Termbase successfully saved to TBX file."));
}

// Hands the shared check two callbacks, one to ask for codes and one to put them in the header.
// Since the header may change here, save_termbase reads label(0) and label(1) only after this
// call.
bool Termbase::ensureTagCodes() {
    return termbase::ensureTagCodes(
        window, label(0), label(1), [this](const QString& source, const QString& target) { return askCodes(source, target); },
        [this](const QString& source, const QString& target) { setCodes(source, target); });
}

QString Termbase::askSavePath() {
    const QString path = prompts::current()
                             .getSaveFileName({window, QStringLiteral("Save Termbase"), QString(), QStringLiteral("TBX Files (*.tbx)"), kTbxSuffix})
                             .path;
    // A cancelled dialog keeps the old current_file; an answer replaces it at once, before the
    // caller has written anything.
    if (!path.isEmpty()) current_file = path;
    return path;
}

// Three cases: no file yet opens the save dialog, a file the table shows in full is written
// without a question, and the partly shown file needs a choice. The paths are compared as plain
// strings.
QString Termbase::chooseSaveTarget() {
    if (current_file.isEmpty()) return askSavePath();
    if (current_file != m_partlyShownFile) return current_file;
    prompts::Message ask{window, QMessageBox::Question, QStringLiteral("Replace Termbase?"),
                         QStringLiteral("%1 holds more than the table shows (%2). Replacing it loses that content.")
                             .arg(current_file, termbase::leftOutText(m_leftOut)),
                         QMessageBox::Save | QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Save};
    // The standard buttons are given other meanings here: Save leads to the save dialog for
    // another file, and Yes replaces the opened one.
    ask.buttonTexts = {{QMessageBox::Save, QStringLiteral("Save as another file")},
                       {QMessageBox::Yes, QStringLiteral("Replace")}};
    switch (prompts::show(ask)) {
    case QMessageBox::Yes: return current_file;
    case QMessageBox::Save: return askSavePath();
    // Cancel and any other answer give an empty path, on which save_termbase stops.
    default: return {};
    }
}

// Empties the table and the database but not the file. current_file stays set, so a later save
// would write the empty table to it.
void Termbase::clear_all_terms() {
    if (!prompts::question(window, QStringLiteral("Clear all terms from the table and the termbase?")))
        return;
    if (!claimDatabase()) return;
    termbase_table->setRowCount(0);
    // The result has two levels: an error means clearing failed, while a value of false means
    // there was nothing to clear. By then the table is already empty in either case.
    const Result<bool> cleared = store::clearTermbase(TERMBASE_DB);
    releaseDatabase();
    if (!cleared) {
        logger().error(QStringLiteral("Error clearing terms: ") + cleared.errorMessage());
        prompts::critical(window, QStringLiteral("Failed to clear terms from the table and the termbase.\nError: ") +
                                      cleared.errorMessage());
        return;
    }
    prompts::info(window, *cleared ? QStringLiteral("All terms have been cleared from the table and the termbase.")
                                   : QStringLiteral("The table was cleared, but the termbase was empty."));
}

// Cells without an item and cells with blank text do not count. The first cell with text ends the
// search.
bool Termbase::hasTextInTable() const {
    for (int r = 0; r < termbase_table->rowCount(); ++r)
        for (int c = 0; c < termbase_table->columnCount(); ++c)
            if (const QTableWidgetItem* item = termbase_table->item(r, c); item && !py::isBlank(item->text())) return true;
    return false;
}

// True means refused, with the box already shown, so callers simply return.
bool Termbase::refuseWithoutText() {
    if (hasTextInTable()) return false;
    prompts::show({window, QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("No termbase found.")});
    return true;
}

void Termbase::edit_language_codes() {
    if (refuseWithoutText()) return;
    // Both prompts start empty here, unlike in ensureTagCodes, which passes codes to prefill. The
    // new codes go to the header alone and reach the file with the next save.
    const auto codes = askCodes(QString(), QString());
    if (!codes) return;
    setCodes(codes->first, codes->second);
    prompts::info(window, QStringLiteral("Source: %1, Target: %2").arg(codes->first, codes->second));
}

std::optional<std::pair<QString, QString>> Termbase::askCodes(const QString& source, const QString& target) {
    return termbase::askTagCodes(this, window, {QStringLiteral("Edit Header"), QStringLiteral("Source Language Code:")},
                                 {QStringLiteral("Edit Header"), QStringLiteral("Target Language Code:")}, source, target);
}

void Termbase::add_row() {
    // A new termbase starts without text, so adding a row never asks for any.
    termbase_table->insertRow(termbase_table->rowCount());
    apply_table_sizes();
}

void Termbase::remove_row() {
    if (refuseWithoutText()) return;
    const int current_row = termbase_table->currentRow();
    // currentRow is -1 when no cell is current, and then nothing is removed. The file and the
    // database keep the term until the next save.
    if (current_row >= 0) termbase_table->removeRow(current_row);
}

// Collects all rows before touching the table, so one unfilled cell stops the sort with the table
// unchanged. In a table of three rows whose second has no target, the method returns at that row
// and load_terms is never reached.
void Termbase::sort_alphabetically() {
    if (refuseWithoutText()) return;
    termbase::TermRows rows;
    rows.reserve(termbase_table->rowCount());
    for (int r = 0; r < termbase_table->rowCount(); ++r) {
        const QTableWidgetItem* s = termbase_table->item(r, 0);
        const QTableWidgetItem* t = termbase_table->item(r, 1);
        if (!s || !t || py::isBlank(s->text()) || py::isBlank(t->text())) {
            show_warning(QStringLiteral("All cells need to be populated."));
            return;
        }
        rows.append({s->text(), t->text()});
    }
    // Every row is kept, repeated sources included: the table is the translator's, not a mapping.
    termbase::sortBySource(rows);
    // Rebuilds the table from the sorted copy, which drops the fitted heights, so the rows are
    // fitted again afterwards.
    load_terms(rows);
    apply_table_sizes();
}

}  // namespace tess
