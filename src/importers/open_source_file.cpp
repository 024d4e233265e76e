#include "importers/open_source_file.h"

#include "app/core/working_store.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "importers/core/docx_reader.h"
#include "importers/core/import_dispatch.h"
#include "importers/core/import_error.h"
#include "importers/core/import_steps.h"
#include "importers/core/pdf_reader.h"
#include "importers/core/txt_reader.h"
#include "importers/loader_threads.h"
#include "importers/opener_steps.h"
#include "app/workspace.h"

#include <memory>

namespace tess {

namespace {

// What a source document gives before anything is stored.
struct SourceDocument {
    QStringList segments;
    importers::StyleMap styles;  // the workspace's style map with the document's entries written in
};

// The paragraphs of a PDF as one log record: ['first', '', 'second', ''].
QString listRecord(const QStringList& items) {
    if (items.isEmpty()) return QStringLiteral("[]");
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items) quoted << u'\'' + item + u'\'';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// Reads the whole document with the reader for its format; runs on the reading worker, so it sees
// only copies of the workspace's style map and counter.
Result<SourceDocument> readDocument(importers::SourceFormat format, const QString& path, const importers::StyleMap& styles,
                          int style_counter) {
    SourceDocument doc;
    doc.styles = styles;
    switch (format) {
    case importers::SourceFormat::Txt: {
        auto handler = importers::TxtHandler::open(path);
        if (!handler) return handler.error();
        doc.segments = handler->read_file();
        break;
    }
    case importers::SourceFormat::Docx: {
        // The reader numbers from the workspace's counter, which an import leaves as it is, and
        // writes into a copy of the style map that becomes the workspace's only when the import is
        // stored: the tags of the table shown until then keep their entries.
        auto handler = importers::DocxHandler::open(path, styles, style_counter);
        if (!handler) return handler.error();
        doc.segments = handler->read_file();
        doc.styles = handler->styles;
        break;
    }
    case importers::SourceFormat::Pdf: {
        auto segments = importers::convertPdfToTable(path);
        if (!segments) return segments.error();
        doc.segments = *segments;
        logger().info(listRecord(doc.segments));
        break;
    }
    }
    return doc;
}

// Reads the document on a worker under the progress dialog; a failure is shown and gives nullopt.
std::optional<SourceDocument> readDocumentOffThread(Workspace& workspace, importers::SourceFormat format,
                                                    const QString& path, const std::function<void()>& before_read) {
    auto read = std::make_shared<std::optional<Result<SourceDocument>>>();
    const auto thrown = readOffThread(workspace, [read, format, path, styles = workspace.styles,
                                                  counter = workspace.style_counter, before_read] {
        if (before_read) before_read();
        *read = readDocument(format, path, styles, counter);
    });
    Result<SourceDocument> done =
        thrown ? Result<SourceDocument>(importers::readerFailure(path, *thrown)) : std::move(**read);
    if (!done) {
        reportReadFailure(workspace, importers::readerFor(format), done.error());
        return std::nullopt;
    }
    return std::move(done).value();
}

}  // namespace

OpenSourceFile::OpenSourceFile(Workspace& w) : workspace(w) {}

std::optional<QString> OpenSourceFile::get_language_code(const QString& prompt) {
    const QString name = prompt.toLower();
    for (;;) {
        const auto code = prompts::current().getText(
            {workspace.window, prompt, QStringLiteral("Enter the ") + name + QStringLiteral(" code:"), QString(), QLineEdit::Normal});
        if (!code) return std::nullopt;
        if (importers::isValidLanguageCode(*code)) return code;
        prompts::warning(workspace.window, QStringLiteral("Please enter a valid ") + name + QStringLiteral(" code (e.g., en or en-US)."));
    }
}

void OpenSourceFile::open_source_file() {
    const OpeningScope opening(workspace);
    if (!opening.held()) return;
    logger().info(QStringLiteral("Opening source file..."));
    const auto load = workspace.beginLoad();
    const auto replacement = confirmReplacement(workspace, [] { return importers::tableHasSource(WORKING_DB); });
    if (!replacement) return;
    workspace.update_stats();

    const QString path = prompts::current()
                             .getOpenFileName({workspace.window, QStringLiteral("Open Source File"), QString(), importers::kSourceFileFilter})
                             .path;
    if (path.isEmpty()) return;
    const auto format = importers::sourceFormatFor(path);
    if (!format) {
        const QString text = importers::unsupportedExtensionText(path);
        logger().error(text);
        prompts::critical(workspace.window, text);
        return;
    }
    auto doc = readDocumentOffThread(workspace, *format, path, before_read);
    if (!doc) return;
    if (!confirmAfterRead(workspace, *replacement)) return;

    QString source_lang = HeaderConfig::source_lang;
    QString target_lang = HeaderConfig::target_lang;
    if (prompts::question(workspace.window, QStringLiteral("Do you want to replace the existing language codes?"))) {
        // Cancel at either code keeps both codes as they are; the import goes on.
        if (const auto source = get_language_code(QStringLiteral("Source Language")))
            if (const auto target = get_language_code(QStringLiteral("Target Language"))) {
                source_lang = *source;
                target_lang = *target;
            }
    }

    // The segments go to the loader, which lets them go once they are stored.
    auto* loader = new LoadSourceFileThread(workspace.window, std::move(doc->segments), replacement->mode);
    auto rebuildFailure = std::make_shared<std::optional<QString>>();
    const auto failure = runLoader(workspace, loader, [this, rebuildFailure, path, source_lang, target_lang,
                                                       styles = doc->styles] {
        const QStringList codes{HeaderConfig::source_lang, HeaderConfig::target_lang};
        const QString file = workspace.source_file;
        const StyleMap kept = workspace.styles;
        HeaderConfig::source_lang = source_lang;
        HeaderConfig::target_lang = target_lang;
        workspace.source_file = path;
        workspace.styles = styles;
        // The loader's rows are kept only once the grid holds them.
        *rebuildFailure = workspace.loadTableOrRestore(HeaderConfig::source_lang, HeaderConfig::target_lang);
        if (*rebuildFailure) {
            // The table before the open stays, and with it what describes it.
            HeaderConfig::source_lang = codes[0];
            HeaderConfig::target_lang = codes[1];
            workspace.source_file = file;
            workspace.styles = kept;
            return;
        }
        workspace.update_stats();
    });
    if (failure) reportDatabaseFailure(workspace, *failure, true);
    else if (*rebuildFailure) reportLoadFailure(workspace, path, **rebuildFailure);
}

}  // namespace tess
