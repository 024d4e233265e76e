#include "importers/open_source_target_file.h"

#include "app/core/working_store.h"
#include "app/core/header_config.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "importers/core/csv_file_reader.h"
#include "importers/core/import_dispatch.h"
#include "importers/core/import_steps.h"
#include "importers/core/tab_delimited_reader.h"
#include "importers/core/tbx_reader.h"
#include "importers/core/tmx_reader.h"
#include "importers/core/xliff_reader.h"
#include "importers/loader_threads.h"
#include "importers/opener_steps.h"
#include "app/workspace.h"

namespace tess {

namespace {

using importers::BilingualFormat;
using importers::BilingualReadResult;
using importers::Reader;

std::optional<BilingualReadResult> taken(Workspace& workspace, Reader reader, Result<BilingualReadResult> read) {
    if (!read) {
        reportReadFailure(workspace, reader, read.error());
        return std::nullopt;
    }
    return std::move(read).value();
}

// Reads the whole file with the reader for its format, asking the header question first where
// the format has one (also when the file then proves unreadable); a failure is shown and gives
// nullopt.
std::optional<BilingualReadResult> readBilingual(Workspace& workspace, BilingualFormat format, const QString& path) {
    switch (format) {
    case BilingualFormat::TabDelimited: {
        const bool use_header = ask_header_option(workspace.window);
        return taken(workspace, Reader::TabDelimited, importers::readTabDelimitedFile(path, use_header));
    }
    case BilingualFormat::Csv: {
        const bool use_header = ask_header_option(workspace.window);
        auto read = importers::readCsvFile(path, use_header);
        if (!read) {
            reportReadFailure(workspace, Reader::Csv, read.error());
            return std::nullopt;
        }
        if (read->formatting_issues) prompts::warning(workspace.window, importers::kCsvFormattingWarning);
        return std::move(read->result);
    }
    case BilingualFormat::Tbx: return taken(workspace, Reader::Tbx, importers::readTbxFile(path));
    case BilingualFormat::Tmx: return taken(workspace, Reader::Tmx, importers::readTmxFile(path));
    case BilingualFormat::Xliff: return taken(workspace, Reader::Xliff, importers::readXliffFile(path));
    }
    return std::nullopt;
}

}  // namespace

bool ask_header_option(QWidget* window) {
    return prompts::show({window, QMessageBox::NoIcon, QStringLiteral("Header Option"),
                          QStringLiteral("Do you want to set the first line as the table header?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton}) == QMessageBox::Yes;
}

OpenSourceTargetFile::OpenSourceTargetFile(Workspace& w) : workspace(w) {}

void OpenSourceTargetFile::open_source_target_file() {
    logger().info(QStringLiteral("Opening translation memory..."));
    const auto mode = confirmReplacement(workspace, importers::tableHasSourceOrTarget(WORKING_DB));
    if (!mode) return;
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
    const auto read = readBilingual(workspace, *format, path);
    if (!read) return;

    auto* loader = new LoadSourceTargetFileThread(workspace.window, read->source_segments, read->target_segments, *mode);
    const auto failure = runLoader(workspace, loader, [this, source_lang = read->source_lang, target_lang = read->target_lang] {
        HeaderConfig::source_lang = source_lang;
        HeaderConfig::target_lang = target_lang;
        workspace.load_table(HeaderConfig::source_lang, HeaderConfig::target_lang);
        workspace.update_stats();
    });
    if (failure) {
        reportDatabaseFailure(workspace, *failure, true);
        return;
    }
    logger().info(QStringLiteral("Translation memory file opened."));
}

}  // namespace tess
