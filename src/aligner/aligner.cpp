/*
 * Loads texts into the two-column table and keeps the language codes in its headers. Both load
 * methods set source_file and target_file first, then hand their pairs to populate_aligner_table.
 * That method compares the two paths: equal paths mean the pairs it was given become the rows,
 * different paths send it to fillFromFiles, which reads both files again. The read methods log a
 * failure and show its box themselves, so their callers just return.
 */
#include "aligner/aligner.h"

#include "aligner/aligner_table_view.h"
#include "aligner/core/aligner_model.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "platform/pytext.h"
#include "termbase/code_questions.h"

#include <QHeaderView>

namespace tess {

using aligner::AlignerReadOutcome;
using aligner::AlignerReadResult;

namespace {

const QString kMonolingualFilter =
    QStringLiteral("Supported files (*.docx *.txt);;Microsoft Word documents (*.docx);;Text files (*.txt)");
const QString kBilingualFilter = QStringLiteral(
    "Supported files (*.tmx *.tbx);;Translation Memory eXchange files (*.tmx);;TermBase eXchange files (*.tbx)");

QString orNone(const std::optional<QString>& s) { return s ? *s : QStringLiteral("None"); }

// An empty code counts as missing here, while orNone keeps it as it is: both an unset and an empty
// code give the fallback, and "de" gives "de".
QString labelOr(const std::optional<QString>& code, const QString& fallback) {
    return code && !code->isEmpty() ? *code : fallback;
}

}  // namespace

// With no parent, window stays null and windowForBoxes falls back to the page itself.
Aligner::Aligner(QWidget* parent) : QWidget(parent), window(parent) {
    setupUI();
    selected_source_segment.reset();
    selected_target_segment.reset();
}

// --- loading ---------------------------------------------------------------------------------

void Aligner::load_source_target_files() {
    const QString source =
        prompts::current().getOpenFileName({this, QStringLiteral("Open Source File"), QString(), kMonolingualFilter}).path;
    const QString target =
        prompts::current().getOpenFileName({this, QStringLiteral("Open Target File"), QString(), kMonolingualFilter}).path;
    // Cancelling either dialog ends here, before the stored paths change.
    if (source.isEmpty() || target.isEmpty()) return;
    source_file = source;
    target_file = target;
    auto sourceLines = read_file(source_file);
    if (!sourceLines) return;
    auto targetLines = read_file(target_file);
    if (!targetLines) return;
    AlignerReadResult pairs;
    pairs.outcome = AlignerReadOutcome::Read;
    // Cut to the shorter list: 5 source and 3 target segments give 3 pairs, and an empty file
    // gives none, which brings up the box for an empty file. With two different paths these pairs
    // serve only for that check, as the rows come from fillFromFiles. With the same file chosen
    // twice they are the rows.
    const qsizetype n = qMin(sourceLines->size(), targetLines->size());
    pairs.translations.reserve(n);
    for (qsizetype i = 0; i < n; ++i) pairs.translations.append({sourceLines->at(i), targetLines->at(i)});
    populate_aligner_table(pairs);
}

void Aligner::load_bilingual_files() {
    const QString path =
        prompts::current().getOpenFileName({this, QStringLiteral("Open Bilingual File"), QString(), kBilingualFilter}).path;
    if (path.isEmpty()) return;
    // Equal paths are what marks a bilingual load for populate_aligner_table; without them it
    // would read two monolingual files instead of using the result.
    source_file = path;
    target_file = path;
    auto result = read_bilingual_file(path);
    if (!result) return;
    populate_aligner_table(*result);
}

Result<AlignerReadResult> Aligner::read_bilingual_file(const QString& file_path) {
    auto result = aligner::readAlignerBilingual(file_path);
    if (!result) {
        // A typed file name can bring any extension; say so rather than end without a word.
        logger().error(result.errorMessage());
        prompts::critical(windowForBoxes(), result.errorMessage());
        return result;
    }
    // A result can succeed and still carry a message. It is shown and the result is returned as a
    // success, leaving populate_aligner_table to decide by its outcome and pairs.
    if (!result->error_box.isEmpty()) prompts::critical(windowForBoxes(), result->error_box);
    return result;
}

Result<QStringList> Aligner::read_file(const QString& file_path) {
    auto lines = aligner::readAlignerSegments(file_path);
    if (!lines) {
        // The unsupported-file message is recognised by its text and shown as it stands; other
        // failures get the file's path put in front.
        const QString text = lines.errorMessage() == aligner::kUnsupportedFile
                                 ? lines.errorMessage()
                                 : QStringLiteral("Failed to read %1: %2").arg(file_path, lines.errorMessage());
        logger().error(text);
        prompts::critical(windowForBoxes(), text);
    }
    return lines;
}

void Aligner::populate_aligner_table(const AlignerReadResult& translations) {
    // No box here: read_bilingual_file has already shown error_box if the reader filled it.
    if (translations.outcome == AlignerReadOutcome::Unsupported) return;
    if (translations.translations.isEmpty()) {
        prompts::show({this, QMessageBox::Critical, QStringLiteral("Warning"),
                       QStringLiteral("The file is empty or could not be read.")});
        return;
    }
    logger().info(QStringLiteral("Populating table with source language: ") + orNone(translations.src_lang) +
                  QStringLiteral(", target language: ") + orNone(translations.tgt_lang));
    if (source_file == target_file) {
        QList<std::pair<QString, QString>> pairs;
        pairs.reserve(translations.translations.size());
        // A pair with one side missing still gets its row, with an empty string for that side, so
        // the text of the other side is kept.
        for (const aligner::AlignerPair& p : translations.translations)
            pairs.append({p.source.value_or(QString()), p.target.value_or(QString())});
        forgetSelectedRows();
        aligner_model->fill(pairs);
        aligner_model->setLabels(labelOr(translations.src_lang, QStringLiteral("Source")),
                                 labelOr(translations.tgt_lang, QStringLiteral("Target")));
    } else if (!fillFromFiles()) {
        return;
    }
    for (int c = 0; c < 2; ++c) aligner_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
}

// The rows of a two-file load come from a fresh read of both files, checked for equal length.
bool Aligner::fillFromFiles() {
    auto sourceLines = read_file(source_file);
    if (!sourceLines) return false;
    auto targetLines = read_file(target_file);
    if (!targetLines) return false;
    if (sourceLines->isEmpty() || targetLines->isEmpty()) {
        prompts::warning(this, QStringLiteral("One of the files is empty or could not be read."));
        return false;
    }
    // 10 source and 9 target segments are refused here, although load_source_target_files paired 9
    // of them. Cutting the longer list would drop text without a word.
    if (sourceLines->size() != targetLines->size()) {
        prompts::warning(this, QStringLiteral("Source and target files have different number of lines."));
        return false;
    }
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(sourceLines->size());
    for (qsizetype i = 0; i < sourceLines->size(); ++i) pairs.append({sourceLines->at(i), targetLines->at(i)});
    // The table is first touched here, after both reads and all checks, so a refused load keeps
    // the former rows and headers.
    forgetSelectedRows();
    aligner_model->fill(pairs);
    aligner_model->setLabels(QStringLiteral("Source"), QStringLiteral("Target"));
    return true;
}

// --- cells and codes -------------------------------------------------------------------------

void Aligner::make_cells_non_editable() { aligner_model->makeCellsReadOnly(); }

// Clears the visible selection only; selected_source_segment and selected_target_segment keep
// their values. runSave calls this before it builds the file.
void Aligner::update_aligner_table() {
    aligner_model->rebuildEditable();
    aligner_table->clearSelection();
}

// Only warns and returns nothing, so a save goes on with the half-empty rows still in the table.
void Aligner::check_for_empty_rows() {
    const QList<int> rows = aligner_model->halfEmptyRows();
    if (rows.isEmpty()) return;
    prompts::warning(this, aligner::halfEmptyRowsMessage(rows));
}

void Aligner::edit_language_codes() {
    if (!aligner_model->hasText()) {
        prompts::warning(windowForBoxes(), QStringLiteral("No files loaded."));
        return;
    }
    // The questions start with empty fields here, while ensureTagCodes has the present header
    // codes to offer. The headers change only once both codes are given, so cancelling leaves both
    // as they were.
    const auto codes = askCodes(QString(), QString());
    if (!codes) return;
    aligner_model->setLabels(codes->first, codes->second);
    prompts::info(windowForBoxes(), QStringLiteral("Source: %1, Target: %2").arg(codes->first, codes->second));
}

std::optional<std::pair<QString, QString>> Aligner::askCodes(const QString& source, const QString& target) {
    return termbase::askTagCodes(
        this, windowForBoxes(),
        {QStringLiteral("Edit Source Language"), QStringLiteral("Enter new source language code:")},
        {QStringLiteral("Edit Target Language"), QStringLiteral("Enter new target language code:")}, source, target);
}

}  // namespace tess
