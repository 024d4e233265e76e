/*
 * Chooses a format from the file name alone, without opening the file. Both lookups lower-case
 * what fileExtension returns and match it, dot included, giving std::nullopt otherwise. Since .txt
 * is in both lists, the lookup called decides the format.
 */
#include "importers/core/import_dispatch.h"

namespace tess::importers {

QString fileExtension(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    qsizetype start = 0;
    while (start < name.size() && name[start] == u'.') ++start;
    const qsizetype dot = name.lastIndexOf(u'.');
    // Also taken when there is no dot (-1). For "..txt" start is 2 and dot is 1, so nothing;
    // "a.tar.gz" gives ".gz".
    if (dot < start) return {};
    return name.mid(dot);
}

std::optional<SourceFormat> sourceFormatFor(const QString& path) {
    const QString ext = fileExtension(path).toLower();
    if (ext == u".txt") return SourceFormat::Txt;
    if (ext == u".docx") return SourceFormat::Docx;
    if (ext == u".pdf") return SourceFormat::Pdf;
    return std::nullopt;
}

std::optional<BilingualFormat> bilingualFormatFor(const QString& path) {
    const QString ext = fileExtension(path).toLower();
    if (ext == u".txt") return BilingualFormat::TabDelimited;
    if (ext == u".csv") return BilingualFormat::Csv;
    if (ext == u".tbx") return BilingualFormat::Tbx;
    if (ext == u".tmx") return BilingualFormat::Tmx;
    if (ext == u".xlf" || ext == u".xliff") return BilingualFormat::Xliff;
    return std::nullopt;
}

}  // namespace tess::importers
