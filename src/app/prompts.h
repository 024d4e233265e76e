#pragma once
// Every modal interaction of the program goes through here: message boxes, text and number
// questions, file dialogs, the program's own dialogs run with exec(), progress dialogs and context
// menus. Tests install a scripted implementation that records what was asked and answers from a
// queue (tests/support/fake_prompts.h).
//
//   prompts::current().exec(dialog)               a dialog of ours, modal
//   prompts::current().execProgress(dialog)       a progress dialog (ProgressBarThread or a
//                                                 QProgressDialog) that follows a worker, modal
//                                                 until the worker's end closes it
//   prompts::current().showProgress(dialog)       the same without waiting (the window stays usable)
//   prompts::current().execMenu(menu, globalPos)  a context menu; the chosen action (already
//                                                 triggered, as QMenu::exec does) or nullptr

#include <QDialog>
#include <QList>
#include <QPair>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPoint>
#include <QString>
#include <optional>

class QIcon;
class QWidget;

namespace tess::prompts {

inline const QString WINDOW_ICON_FILE = QStringLiteral("assets/icons/logo.ico");

// The icon every window and box carries, from WINDOW_ICON_FILE in the working directory; without
// any size when the file is not there.
QIcon windowIcon();

struct Message {
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Labels of our own for some of the buttons, when the standard texts do not say what happens.
    QList<QPair<QMessageBox::StandardButton, QString>> buttonTexts = {};
};

struct TextQuestion {
    QWidget* parent = nullptr;
    QString title;
    QString label;
    QString text;  // prefilled
    QLineEdit::EchoMode echo = QLineEdit::Normal;
};

struct IntQuestion {
    QWidget* parent = nullptr;
    QString title;
    QString label;
    int value = 0;
    int minimum = -2147483647;
    int maximum = 2147483647;
    int step = 1;
};

struct FileQuestion {
    QWidget* parent = nullptr;
    QString caption;
    QString directory;
    QString filter;
    // Save dialogs: added (after a dot) to a chosen file name that holds no dot, before the dialog
    // asks whether to replace an existing file. Empty: the name is taken as typed. It belongs to
    // the first filter, the one the dialog opens with: a user who picked another one (say "All
    // Files (*)") gets the name as typed.
    QString defaultSuffix;
};

struct FileAnswer {
    QString path;            // empty: cancelled
    QString selectedFilter;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // The button chosen; Escape or closing the box gives the box's escape button (No/Cancel).
    virtual QMessageBox::StandardButton message(const Message& m) = 0;
    virtual std::optional<QString> getText(const TextQuestion& q) = 0;  // nullopt: cancelled
    virtual std::optional<int> getInt(const IntQuestion& q) = 0;        // nullopt: cancelled
    virtual FileAnswer getOpenFileName(const FileQuestion& q) = 0;
    virtual FileAnswer getSaveFileName(const FileQuestion& q) = 0;
    virtual QString getExistingDirectory(const FileQuestion& q) = 0;
    // Runs one of the program's own dialogs modally; the result of QDialog::exec().
    virtual int exec(QDialog& dialog) = 0;
    // A progress dialog run modally while its worker runs; the result of QDialog::exec().
    virtual int execProgress(QDialog& dialog) = 0;
    // A progress dialog shown without waiting.
    virtual void showProgress(QDialog& dialog) = 0;
    // A context menu at a global position; the action chosen (triggered) or nullptr.
    virtual QAction* execMenu(QMenu& menu, const QPoint& globalPos) = 0;
};

Prompts& current();
// Installs an implementation (tests); nullptr restores the real dialogs. Not owned.
void install(Prompts* prompts);

// Shorthands with the program's conventions: window icon file, plain text, the usual titles.
QMessageBox::StandardButton show(const Message& m);
void info(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Info"));
void warning(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Warning"));
void critical(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Error"));
// Yes/No with the question icon; true only for Yes. The default button is No unless told.
bool question(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Question"),
              QMessageBox::StandardButton defaultButton = QMessageBox::No);

// The real implementation (QMessageBox, QInputDialog, QFileDialog, QDialog::exec).
class WidgetPrompts : public Prompts {
public:
    QMessageBox::StandardButton message(const Message& m) override;
    std::optional<QString> getText(const TextQuestion& q) override;
    std::optional<int> getInt(const IntQuestion& q) override;
    FileAnswer getOpenFileName(const FileQuestion& q) override;
    FileAnswer getSaveFileName(const FileQuestion& q) override;
    QString getExistingDirectory(const FileQuestion& q) override;
    int exec(QDialog& dialog) override;
    int execProgress(QDialog& dialog) override;
    void showProgress(QDialog& dialog) override;
    QAction* execMenu(QMenu& menu, const QPoint& globalPos) override;
};

}  // namespace tess::prompts
