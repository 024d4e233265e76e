#include "viewers/core/markdown_document.h"

#include "platform/input_file.h"
#include "platform/markdown.h"
#include "platform/utf8_text.h"

namespace tess::viewers {

namespace {

// A licence or a shortcut list is a few pages; this only keeps a mistaken path (a disc image, a
// device) from being read into memory.
constexpr qint64 kMaxDocumentBytes = 16 * input::kMiB;

Error unusable(const QString& message) { return Error{message, int(DocumentError::Unusable)}; }

}  // namespace

Result<QString> readMarkdownDocument(const QString& path) {
    auto bytes = input::readRegularFile(path, kMaxDocumentBytes, QStringLiteral("Documents"));
    if (!bytes) {
        const bool missing = input::inputErrorOf(bytes.error()) == input::InputError::Missing;
        return Error{bytes.errorMessage(), int(missing ? DocumentError::Missing : DocumentError::Unusable)};
    }
    auto text = text::decodeUtf8Strict(*bytes);
    if (!text) return unusable(text.errorMessage());
    auto html = markdownToHtml(*text);
    if (!html) return unusable(html.errorMessage());
    return std::move(html).value();
}

}  // namespace tess::viewers
