#include "app/prompts.h"

#include <QFileDialog>
#include <QIcon>
#include <QInputDialog>

namespace tess::prompts {

namespace {
Prompts* g_installed = nullptr;
}

Prompts& current() {
    static WidgetPrompts real;
    return g_installed ? *g_installed : real;
}

void install(Prompts* prompts) { g_installed = prompts; }

QMessageBox::StandardButton show(const Message& m) { return current().message(m); }

void info(QWidget* parent, const QString& text, const QString& title) {
    show({parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

void warning(QWidget* parent, const QString& text, const QString& title) {
    show({parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

void critical(QWidget* parent, const QString& text, const QString& title) {
    show({parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

bool question(QWidget* parent, const QString& text, const QString& title, QMessageBox::StandardButton defaultButton) {
    return show({parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton}) ==
           QMessageBox::Yes;
}

QMessageBox::StandardButton WidgetPrompts::message(const Message& m) {
    QMessageBox box(m.parent);
    box.setIcon(m.icon);
    box.setWindowTitle(m.title);
    box.setWindowIcon(QIcon(WINDOW_ICON_FILE));
    box.setTextFormat(Qt::PlainText);  // texts often carry file content or paths
    box.setText(m.text);
    box.setStandardButtons(m.buttons);
    if (m.defaultButton != QMessageBox::NoButton) box.setDefaultButton(m.defaultButton);
    const int r = box.exec();
    return static_cast<QMessageBox::StandardButton>(r);
}

std::optional<QString> WidgetPrompts::getText(const TextQuestion& q) {
    bool ok = false;
    const QString text = QInputDialog::getText(q.parent, q.title, q.label, q.echo, q.text, &ok);
    if (!ok) return std::nullopt;
    return text;
}

std::optional<int> WidgetPrompts::getInt(const IntQuestion& q) {
    bool ok = false;
    const int v = QInputDialog::getInt(q.parent, q.title, q.label, q.value, q.minimum, q.maximum, q.step, &ok);
    if (!ok) return std::nullopt;
    return v;
}

FileAnswer WidgetPrompts::getOpenFileName(const FileQuestion& q) {
    FileAnswer a;
    a.path = QFileDialog::getOpenFileName(q.parent, q.caption, q.directory, q.filter, &a.selectedFilter);
    return a;
}

FileAnswer WidgetPrompts::getSaveFileName(const FileQuestion& q) {
    FileAnswer a;
    a.path = QFileDialog::getSaveFileName(q.parent, q.caption, q.directory, q.filter, &a.selectedFilter);
    return a;
}

QString WidgetPrompts::getExistingDirectory(const FileQuestion& q) {
    return QFileDialog::getExistingDirectory(q.parent, q.caption, q.directory);
}

int WidgetPrompts::exec(QDialog& dialog) { return dialog.exec(); }

int WidgetPrompts::execProgress(QDialog& dialog) { return dialog.exec(); }

void WidgetPrompts::showProgress(QDialog& dialog) { dialog.show(); }

QAction* WidgetPrompts::execMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

}  // namespace tess::prompts
