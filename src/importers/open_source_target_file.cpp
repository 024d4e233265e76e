#include "importers/open_source_target_file.h"

#include "app/core/working_store.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "importers/core/csv_file_reader.h"
#include "importers/core/import_dispatch.h"
#include "importers/core/import_error.h"
#include "importers/core/import_steps.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/core/tbx_reader.h"
#include "importers/core/tmx_reader.h"
#include "importers/core/xliff_reader.h"
#include "importers/loader_threads.h"
#include "importers/opener_steps.h"
#include "app/workspace.h"

#include <memory>

namespace tess {

namespace {

using importers::BilingualFormat;
using importers::BilingualReadResult;

// A reader's verdict: the pairs, or the failure in the words of that reader.
struct BilingualRead {
    Result<BilingualReadResult> read = Error{};
    bool csvFormattingIssues = false;
};

// Reads the whole file with the reader for its format; runs on the reading worker.
BilingualRead readBilingual(BilingualFormat format, const QString& path, bool use_header) {
    switch (format) {
    case BilingualFormat::TabDelimited: return {importers::readTabDelimitedFile(path, use_header)};
    case BilingualFormat::Csv: {
        auto read = importers::readCsvFile(path, use_header);
        if (!read) return {read.error()};
        return {std::move(read->result), read->formatting_issues};
    }
    case BilingualFormat::Tbx: return {importers::readTbxFile(path)};
    case BilingualFormat::Tmx: return {importers::readTmxFile(path)};
    case BilingualFormat::Xliff: return {importers::readXliffFile(path)};
    }
    return {};
}

// Asks the header question first where the format has one (also when the file then proves
// unreadable), then reads the file on a worker under the progress dialog; a failure is shown and
// gives nullopt.
std::optional<BilingualReadResult> readBilingualOffThread(Workspace& workspace, BilingualFormat format,
                                                          const QString& path, const std::function<void()>& before_read) {
    const bool use_header = (format == BilingualFormat::TabDelimited || format == BilingualFormat::Csv) &&
                            ask_header_option(workspace.window);
    auto outcome = std::make_shared<std::optional<BilingualRead>>();
    const auto thrown = readOffThread(workspace, [outcome, format, path, use_header, before_read] {
        if (before_read) before_read();
        *outcome = readBilingual(format, path, use_header);
    });
    BilingualRead done = thrown ? BilingualRead{importers::readerFailure(path, *thrown)} : std::move(**outcome);
    if (!done.read) {
        reportReadFailure(workspace, importers::readerFor(format), done.read.error());
        return std::nullopt;
    }
    if (done.csvFormattingIssues) prompts::warning(workspace.window, importers::kCsvFormattingWarning);
    return std::move(done.read).value();
}

}  // namespace

bool ask_header_option(QWidget* window) {
    return prompts::show({window, QMessageBox::NoIcon, QStringLiteral("Header Option"),
                          QStringLiteral("Do you want to set the first line as the table header?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton}) == QMessageBox::Yes;
}

OpenSourceTargetFile::OpenSourceTargetFile(Workspace& w) : workspace(w) {}

void OpenSourceTargetFile::open_source_target_file() {
    const OpeningScope opening(workspace);
    if (!opening.held()) return;
    logger().info(QStringLiteral("Opening translation memory..."));
    const auto load = workspace.beginLoad();
    const auto replacement =
        confirmReplacement(workspace, [] { return importers::tableHasSourceOrTarget(WORKING_DB); });
    if (!replacement) return;
    workspace.update_stats();

    const QString path =
        prompts::current()
            .getOpenFileName({workspace.window, QStringLiteral("Open Source/Target File"), QString(), importers::kBilingualFileFilter})
            .path;
    if (path.isEmpty()) return;
    const auto format = importers::bilingualFormatFor(path);
    if (!format) {
        const QString text = importers::unsupportedExtensionText(path);
        logger().error(text);
        prompts::critical(workspace.window, text);
        return;
    }
    auto read = readBilingualOffThread(workspace, *format, path, before_read);
    if (!read) return;
    if (!confirmAfterRead(workspace, *replacement)) return;

    // The pairs go to the loader, which lets them go once they are stored, before the grid is built.
    auto* loader = new LoadSourceTargetFileThread(workspace.window, std::move(read->source_segments),
                                                  std::move(read->target_segments), replacement->mode);
    auto rebuildFailure = std::make_shared<std::optional<QString>>();
    const auto failure = runLoader(workspace, loader, [this, rebuildFailure, source_lang = read->source_lang,
                                                       target_lang = read->target_lang] {
        const QStringList codes{HeaderConfig::source_lang, HeaderConfig::target_lang};
        HeaderConfig::source_lang = source_lang;
        HeaderConfig::target_lang = target_lang;
        // The loader's rows are kept only once the grid holds them.
        *rebuildFailure = workspace.loadTableOrRestore(HeaderConfig::source_lang, HeaderConfig::target_lang);
        if (*rebuildFailure) {
            // The table before the open stays, and with it its codes.
            HeaderConfig::source_lang = codes[0];
            HeaderConfig::target_lang = codes[1];
            return;
        }
        workspace.update_stats();
    });
    if (failure) {
        reportDatabaseFailure(workspace, *failure, true);
        return;
    }
    if (*rebuildFailure) {
        reportLoadFailure(workspace, path, **rebuildFailure);
        return;
    }
    logger().info(QStringLiteral("Translation memory file opened."));
}

}  // namespace tess
