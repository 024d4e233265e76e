#pragma once
// The grammar page (page 8): free text checked by the grammar service one second after the last
// change, errors coloured by type, the service's suggestion in a context menu, Save as DOCX.
//
// Every request goes out asynchronously: the window stays responsive, and a reply is applied
// only while it still matches the text it was asked about. One check is in flight at a time; a
// check wanted meanwhile follows when the reply is in. Colours are drawn as the text box's extra
// selections and by the highlighter, never written into the document, so Undo undoes typing.

#include "grammar/core/grammar_colours.h"
#include "grammar/core/grammar_edit.h"
#include "grammar/core/sapling_client.h"
#include "platform/result.h"

#include <QPointer>
#include <QTextCursor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tess {

class GrammarChecker : public QWidget {
    Q_OBJECT
public:
    // `parent` is the window the page's message boxes belong to; the object itself stays hidden
    // and the page shown is grammar_checker_widget.
    explicit GrammarChecker(QWidget* parent, QString settingsFile = QStringLiteral("settings/settings.json"));
    ~GrammarChecker() override;

    QWidget* window;
    QString settings_file;
    QList<grammar::GrammarEdit> errors;
    QString errors_text;  // the text `errors` refer to
    QString last_text;
    QString saved_file_path;
    bool signal_connected = false;
    bool grammar_check_enabled = false;
    grammar::GrammarHighlighter* highlighter = nullptr;
    QString current_language;
    QString sapling_api_key;
    std::unique_ptr<grammar::SaplingClient> sapling_client;

    QWidget* grammar_checker_widget = nullptr;
    QGridLayout* grammar_checker_layout = nullptr;
    QLabel* grammar_checker_label = nullptr;
    QPushButton* toggle_grammar_check_button = nullptr;
    QComboBox* grammar_check_language_combobox = nullptr;
    QTextEdit* grammar_checker_text_edit = nullptr;
    QPushButton* grammar_checker_save_button = nullptr;
    QLabel* status_label = nullptr;
    QTimer* timer = nullptr;

    void load_settings();
    void setupUI();
    void limit_text_length();
    void start_timer();
    void check_errors();
    void change_grammar_check_language();

    void apply_highlighting(const QList<grammar::GrammarEdit>& edits, const QString& sentText);
    void clear_highlighting();

    void toggle_grammar_check();
    void handle_blocking_issue(const QString& error);

    void showContextMenu(const QPoint& pos);
    void apply_suggestion(QTextCursor cursor, const QString& suggestion, const grammar::GrammarEdit& error,
                          const QString& sentText);

    void save_to_docx();

    // Whether a request of the check cycle, the switch or the menu is waiting for its answer.
    bool requestInFlight() const { return m_checkInFlight || m_toggleBusy || m_menuInFlight; }

private:
    using EditsDone = std::function<void(const Result<QList<grammar::GrammarEdit>>& edits)>;
    void requestEdits(const QString& text, const QString& lang, EditsDone done);
    void finishCheck(const QString& sentText, const Result<QList<grammar::GrammarEdit>>& edits);
    void reportCheckFailure(const QString& message);

    void switchOn();
    void switchOff();
    void finishSwitching(bool on);
    void check_internet_connection(std::function<void(bool reachable)> done);
    void verifyKey(std::function<void(bool accepted)> done);
    void immediate_grammar_check(std::function<void()> then);

    void openContextMenu(const QPoint& pos, QTextCursor word, const QString& sentText,
                         const std::optional<grammar::SuggestionChoice>& choice,
                         const QList<grammar::GrammarEdit>& edits);

    bool m_checkInFlight = false;
    bool m_checkPending = false;
    bool m_toggleBusy = false;
    bool m_menuInFlight = false;
    quint64 m_menuGeneration = 0;
    QMetaObject::Connection m_switchConnection;
};

}  // namespace tess
