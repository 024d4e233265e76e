#pragma once
// The machine-translation page (page 7): a free text of at most 5,120 characters, two language
// lists filled from the service while the page is built, a worker per translation, a status line
// that counts the seconds, pop-up menus on both boxes and an export of the result as a text file.

#include "mt/core/language_codes.h"
#include "mt/whole_text_box.h"
#include "platform/http_client.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tess {

class Workspace;
class NMTThread;

class NMT : public QWidget {
    Q_OBJECT
public:
    explicit NMT(Workspace& window, QWidget* parent = nullptr);
    // Waits for a running worker: its thread must not outlive the page that started it.
    ~NMT() override;

    void load_settings();
    void setupUI();
    // Starts the language-list request; the lists are filled when the answer comes, so neither
    // start-up nor the page waits for the service.
    void update_language_selectors();
    // The page form of the language list out of one reply, with its log lines (apiKey masked in
    // them); empty on any failure.
    static mt::LanguageMap get_google_languages(const http::Response& reply, const QString& apiKey);
    void fill_language_selectors(const mt::LanguageMap& languages);

    void limit_text_length();
    void translate_text();
    void show_error_message(const QString& message);
    void reset_ui();
    void update_status_label();
    void on_translation_done(const QString& result);
    void on_translation_error(const QString& error);
    void showSourceContextMenu(const QPoint& pos);
    void showResultContextMenu(const QPoint& pos);
    void export_translation();

    // Waits until the running worker, if any, has ended (also at program exit).
    void waitForWorker();

    Workspace& window;
    QString google_api_key;
    int translation_timer_interval = 1000;
    QTimer* translation_timer = nullptr;
    int translation_status_counter = 0;
    std::optional<QDateTime> start_time;
    QPointer<NMTThread> worker;

    QGridLayout* nmt_layout = nullptr;
    QLabel* nmt_label = nullptr;
    QTextEdit* source_text = nullptr;
    QComboBox* src_language_selector = nullptr;
    QComboBox* tgt_language_selector = nullptr;
    QPushButton* translate_button = nullptr;
    WholeTextBox* result_text = nullptr;
    QPushButton* export_button = nullptr;
    QLabel* status_label = nullptr;

private:
    void styleBox(QTextEdit* box);
};

}  // namespace tess
