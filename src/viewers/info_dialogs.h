#pragma once
// The information dialogs of the title bar: About, System information, the licence agreement and
// the keyboard shortcuts. Each is built once, without a parent, and shown modelessly; closing
// only hides it.

#include "platform/result.h"
#include "viewers/core/system_readings.h"

#include <QDialog>
#include <QHostAddress>
#include <QList>
#include <functional>

class QFormLayout;
class QTextEdit;

namespace tess {

// The one light sheet of the information dialogs; the boxes they parent take it too.
const QString& lightInfoDialogSheet();

// A read-only rich-text box of the given fixed size holding the HTML.
QTextEdit* makeDocumentBox(const QString& html, int width, int height);

// The texts of the About rows, in row order.
struct AboutTexts {
    QString software;
    QString version;
    QString release_date;
    QString website;
    QString contact;
    QString location;
    QString developer;
    QString personal_profile;

    static AboutTexts application();  // this program's own metadata
};

class About : public QDialog {
    Q_OBJECT
public:
    explicit About(const AboutTexts& texts);

    const AboutTexts texts;
};

class SystemInfo : public QDialog {
    Q_OBJECT
public:
    // Starts resolving a host name without waiting for it; `done` later receives the addresses
    // (none on failure) on the thread of `context`, and never once `context` is gone.
    using HostLookup = std::function<void(const QString& host, QObject* context,
                                          std::function<void(const QList<QHostAddress>&)> done)>;

    // Reads this computer and resolves its host name through Qt's own lookup threads, so a slow
    // or absent name server never holds up the window that builds the dialog.
    SystemInfo();
    SystemInfo(const viewers::SystemReadings& readings, const HostLookup& lookup);
};

// A read-only view of a Markdown document from the working directory. When the document cannot
// be shown the dialog stays empty: no layout, no text box.
class DocumentDialog : public QDialog {
    Q_OBJECT
public:
    QTextEdit* text_edit = nullptr;

protected:
    explicit DocumentDialog(const QString& title);
    // Builds the text box, or returns why the document could not be shown (Error::code is a
    // viewers::DocumentError).
    Status showDocument(const QString& path);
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
