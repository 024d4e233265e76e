#pragma once
// Machine pre-translation of the whole grid through the cloud translation service: the start with
// its checks and the confirmation of the header language codes (auto_translation.cpp), and the row
// loop with its progress dialog, counters and summary (auto_translation_run.cpp). Everything runs on
// the GUI thread; the grid mirror is suspended for the run and the store written once at its end.

#include "mt/core/translation_api.h"
#include "mt/core/usage_report.h"

#include <QString>
#include <optional>

class QTableWidget;
class QWidget;

namespace tess {

class Workspace;

class AutoTranslation {
public:
    explicit AutoTranslation(Workspace& workspace);

    // The "Auto-translate" button and Ctrl+Shift+H.
    void auto_translate();
    // True when both header codes are in the service's list (asking for new ones when not).
    bool confirm_lang_codes();
    void process_translations();

    // True or false from a 200 list; any other outcome is an error (a refused key among them).
    mt::ServiceResult<bool> validate_language_code(const QString& lang_code, const QString& api_key);
    // The translate request for one cleaned segment; the reply as JSON.
    mt::ServiceResult<json::Json> translate_text(const QString& text);
    // Writes the grid into `data`; false (after its own box) when the store refused.
    bool update_database();
    static void copy_to_clipboard(int total_rows, int translated_rows, double kb_consumed, qint64 total_characters,
                                  int total_requests);

    Workspace& window;  // the grid, its mirror and the parent of every box
    std::optional<QString> source_lang;
    std::optional<QString> target_lang;
    QString api_key;

private:
    QTableWidget* table() const;
    QWidget* parentWidget() const;
    bool hasSourceText() const;
    // A code typed in the input dialog until it is valid; none when cancelled or the service failed.
    std::optional<QString> askForCode(bool source);
    void reportListFailure(const mt::ServiceError& error);
    // One row: false when the loop must stop (the box has been shown).
    enum class RowOutcome { Skipped, Translated, Stop };
    RowOutcome translateRow(int row, mt::UsageCounters& counters);
    void showSummary(const mt::UsageCounters& counters);

    bool m_running = false;
};

}  // namespace tess
