#include "app/prompts.h"

#include "app/core/guard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QScreen>
#include <QUrl>

namespace tess::prompts {

namespace {
Prompts* g_installed = nullptr;

// Widens each column of Qt's own file dialog to its title, and the dialog by what its detail view
// then overflows (within the screen).
void fitColumnsToTitles(QWidget& dialog) {
    int overflow = 0;
    for (QHeaderView* header : dialog.findChildren<QHeaderView*>()) {
        if (header->orientation() != Qt::Horizontal) continue;
        for (int i = 0; i < header->count(); ++i)
            if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
                header->resizeSection(i, header->sectionSizeHint(i));
        overflow = std::max(overflow, header->length() - header->width());
    }
    if (overflow <= 0) return;
    int width = dialog.width() + overflow;
    if (const QScreen* screen = dialog.screen()) width = std::min(width, screen->availableGeometry().width());
    dialog.resize(std::max(width, dialog.width()), dialog.height());
}

// Qt's own file dialog sizes its columns for the application font before the window's style
// sheet reaches the header, so titles came out cut ("Date Modifi"). Once shown, the sheet applies.
class ColumnFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            runGuarded([watched] { fitColumnsToTitles(*static_cast<QWidget*>(watched)); });
        return false;
    }
};

// Qt's dialog adds its default suffix whatever filter is selected; ours belongs to the first
// filter. It is settled when the user accepts, before the dialog adds it and asks about
// replacing the final name.
class FileDialog : public QFileDialog {
public:
    explicit FileDialog(const FileQuestion& q)
        : QFileDialog(q.parent, q.caption, q.directory, q.filter), m_suffix(q.defaultSuffix) {
        setDefaultSuffix(m_suffix);
    }

    void accept() override {
        setDefaultSuffix(selectedNameFilter() == nameFilters().value(0) ? m_suffix : QString());
        QFileDialog::accept();
    }

private:
    const QString m_suffix;
};

// What QFileDialog's static functions do, with the columns fitted; a native dialog, where the
// platform has one, is left as it is. The first chosen local path; empty when cancelled.
FileAnswer runFileDialog(const FileQuestion& q, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode) {
    FileDialog dialog(q);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setSupportedSchemes({QStringLiteral("file")});
    ColumnFitter fitter;
    dialog.installEventFilter(&fitter);
    if (dialog.exec() != QDialog::Accepted) return {};
    return {dialog.selectedUrls().value(0).toLocalFile(), dialog.selectedNameFilter()};
}
}  // namespace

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

QIcon windowIcon() {
    // The icon file holds five sizes, and QIcon decodes them all when it is made: made anew for
    // each window, that took start-up several milliseconds and a copy of every size per window.
    // Windows share one decoded icon instead. The key is the file's full path, so that a run in
    // another working directory (tests) never gets a stale one. Kept on the heap and never freed:
    // a static QIcon would be destroyed after the application object, which pixmaps must not outlive.
    static QString* loadedFrom = new QString;
    static QIcon* loaded = new QIcon;
    const QString path = QFileInfo(WINDOW_ICON_FILE).absoluteFilePath();
    if (loaded->availableSizes().isEmpty() || *loadedFrom != path) {
        *loaded = QIcon(path);
        *loadedFrom = path;
    }
    return *loaded;
}

QMessageBox::StandardButton WidgetPrompts::message(const Message& m) {
    QMessageBox box(m.parent);
    box.setIcon(m.icon);
    box.setWindowTitle(m.title);
    box.setWindowIcon(windowIcon());
    box.setTextFormat(Qt::PlainText);  // texts often carry file content or paths
    box.setText(m.text);
    box.setStandardButtons(m.buttons);
    for (const auto& [button, text] : m.buttonTexts)
        if (QAbstractButton* b = box.button(button)) b->setText(text);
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
    return runFileDialog(q, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

FileAnswer WidgetPrompts::getSaveFileName(const FileQuestion& q) {
    return runFileDialog(q, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString WidgetPrompts::getExistingDirectory(const FileQuestion& q) {
    return runFileDialog({q.parent, q.caption, q.directory, QString()}, QFileDialog::AcceptOpen, QFileDialog::Directory).path;
}

int WidgetPrompts::exec(QDialog& dialog) { return dialog.exec(); }

int WidgetPrompts::execProgress(QDialog& dialog) { return dialog.exec(); }

void WidgetPrompts::showProgress(QDialog& dialog) { dialog.show(); }

QAction* WidgetPrompts::execMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

}  // namespace tess::prompts
