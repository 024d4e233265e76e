#pragma once
// The information dialogs of the title bar: About, System information, the licence agreement and
// the keyboard shortcuts. Each is built once and shown modelessly; closing only hides it.

#include <QDialog>

class QTextEdit;

namespace tess {

class About : public QDialog {
    Q_OBJECT
public:
    About(const QString& name, const QString& version, const QString& release_date, const QString& author,
          const QString& location, const QString& license, const QString& website);
};

class SystemInfo : public QDialog {
    Q_OBJECT
public:
    SystemInfo();
};

// A read-only view of a Markdown document from the working directory.
class DocumentDialog : public QDialog {
    Q_OBJECT
public:
    QTextEdit* text_edit;

protected:
    DocumentDialog(const QString& title, bool fixedSize);
    // Returns false when the file is missing; other read errors come back in `error`.
    bool loadMarkdown(const QString& path, QString* error);
};

class LicenseAgreement : public DocumentDialog {
    Q_OBJECT
public:
    LicenseAgreement();
};

class Shortcuts : public DocumentDialog {
    Q_OBJECT
public:
    Shortcuts();
};

}  // namespace tess
