/*
 * Builds the two plain-text exports as one string in memory, then encodes it and passes it to
 * saveExportFile. Each text is cleaned first and its line breaks are treated afterwards: withCrLf
 * keeps them as document lines for the text export, while oneLineField flattens them for the
 * tab-delimited one.
 */
#include "export/core/text_writers.h"

namespace tess::exporter {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // The pair is consumed as a unit; otherwise its line feed would be expanded again and
        // "a\r\nb" would become "a\r\r\nb".
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            out += kCrLf;
            ++i;
        } else if (c == QLatin1Char('\n')) {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString oneLineField(const QString& text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A CR LF pair gives one blank, not two: "a\r\nb\tc" becomes "a b c", while "a\n\nb" keeps
        // two blanks.
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
            ++i;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out;
}

Result<QByteArray> txtBytes(const QList<ExportRow>& rows) {
    QString out;
    for (const ExportRow& r : rows) {
        out += withCrLf(cleanExportText(r.target));
        // The line end is added even after an empty target, which therefore shows as an empty
        // line.
        out += kCrLf;
    }
    return toUtf8Strict(out);
}

Result<QByteArray> tabDelimitedBytes(const HeaderLabels& labels, const QList<ExportRow>& rows) {
    QString out = oneLineField(labels.source) + QLatin1Char('\t') + oneLineField(labels.target) + kCrLf;
    for (const ExportRow& r : rows) {
        const QString source = cleanExportText(r.source);
        const QString target = cleanExportText(r.target);
        out += oneLineField(source);
        out += QLatin1Char('\t');
        out += oneLineField(target);
        out += kCrLf;
    }
    // Encoding happens once for the whole text, so a single text that cannot be encoded fails the
    // export.
    return toUtf8Strict(out);
}

Status saveTxt(const QString& fileName, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("TXT file saved: "), [&] { return txtBytes(rows); });
}

Status saveTabDelimited(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("Tab-Delimited Text file saved: "),
                          [&] { return tabDelimitedBytes(labels, rows); });
}

}  // namespace tess::exporter
