#pragma once
// Scripted stand-in for every modal interaction: records what the program asked and answers from
// per-kind queues. Installs itself for its lifetime.

#include "app/prompts.h"

#include <QList>
#include <QQueue>
#include <functional>

namespace tess::test {

class FakePrompts : public prompts::Prompts {
public:
    // A progress dialog run modally is an Exec call with `progress` set (scripted with answerExec;
    // runReally()-style handlers let it run); one only shown is a Progress call.
    enum class Kind { Message, Text, Int, OpenFile, SaveFile, Directory, Exec, Progress, Menu };

    struct Call {
        Kind kind;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;  // message text, question label, file-dialog filter, or a menu's entries joined by "|"
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QString prefill;  // text questions: the prefilled text; int questions: the value
        QWidget* parent = nullptr;
        bool scripted = true;
        bool progress = false;  // an Exec call of a progress dialog
        QString defaultSuffix;  // save-file dialogs: the suffix the program asked for
    };

    FakePrompts();
    ~FakePrompts() override;

    // Answers, consumed in order per kind. Unscripted calls: a message answers its default
    // button (else Ok / the first button), questions and file dialogs are cancelled, exec rejects.
    void answerMessage(QMessageBox::StandardButton b) { m_messages.enqueue(b); }
    void answerText(std::optional<QString> t) { m_texts.enqueue(std::move(t)); }
    void answerInt(std::optional<int> v) { m_ints.enqueue(v); }
    void answerOpenFile(const QString& path, const QString& filter = {}) { m_open.enqueue({path, filter}); }
    // The path as typed and the filter picked (empty: the first): like the real dialog, a default
    // suffix the program asked for is added to a file name without a dot (not to an existing
    // folder) while the first filter is picked.
    void answerSaveFile(const QString& path, const QString& filter = {}) { m_save.enqueue({path, filter}); }
    void answerDirectory(const QString& path) { m_dirs.enqueue(path); }
    // The handler sees the dialog (fill fields, click buttons) and returns exec()'s result.
    void answerExec(std::function<int(QDialog&)> handler) { m_execs.enqueue(std::move(handler)); }
    // A handler that runs the dialog for real (a progress dialog closes when its worker ends).
    static std::function<int(QDialog&)> runReally() {
        return [](QDialog& d) { return d.exec(); };
    }
    // Chooses the menu entry with this text (ampersands ignored); an empty text dismisses the
    // menu. Unscripted menus are dismissed.
    void answerMenu(const QString& entry) { m_menus.enqueue(entry); }

    // Runs before each message box is answered; it may throw to simulate a failing dialog.
    std::function<void(const prompts::Message&)> beforeMessage;

    QList<Call> calls;
    QList<Call> messages() const;  // only the message boxes
    const Call& lastMessage() const;
    int count(Kind kind) const;
    bool allAnswersUsed() const;

    QMessageBox::StandardButton message(const prompts::Message& m) override;
    std::optional<QString> getText(const prompts::TextQuestion& q) override;
    std::optional<int> getInt(const prompts::IntQuestion& q) override;
    prompts::FileAnswer getOpenFileName(const prompts::FileQuestion& q) override;
    prompts::FileAnswer getSaveFileName(const prompts::FileQuestion& q) override;
    QString getExistingDirectory(const prompts::FileQuestion& q) override;
    int exec(QDialog& dialog) override;
    int execProgress(QDialog& dialog) override;
    void showProgress(QDialog& dialog) override;
    QAction* execMenu(QMenu& menu, const QPoint& globalPos) override;

private:
    QQueue<QMessageBox::StandardButton> m_messages;
    QQueue<std::optional<QString>> m_texts;
    QQueue<std::optional<int>> m_ints;
    QQueue<prompts::FileAnswer> m_open;
    QQueue<prompts::FileAnswer> m_save;
    QQueue<QString> m_dirs;
    QQueue<std::function<int(QDialog&)>> m_execs;
    QQueue<QString> m_menus;
};

}  // namespace tess::test
