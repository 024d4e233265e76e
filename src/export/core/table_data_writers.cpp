#include "export/core/table_data_writers.h"

#include "platform/csv_writer.h"
#include "platform/pytext.h"
#include "platform/xml_writer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <xlsxwriter.h>

namespace tess::exporter {

Result<QByteArray> csvBytes(const HeaderLabels& labels, const QList<ExportRow>& rows) {
    QList<QStringList> records;
    records.reserve(rows.size() + 1);
    records.append({py::lower(labels.source), py::lower(labels.target)});
    for (const ExportRow& r : rows) {
        QString source = cleanExportText(r.source);
        QString target = cleanExportText(r.target);
        records.append({std::move(source), std::move(target)});
    }
    return toUtf8Strict(csv::formatRecords(records));
}

Result<QByteArray> jsonBytes(const QList<ExportRow>& rows) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ExportRow& r : rows) {
        auto source = toUtf8Strict(cleanExportText(r.source));
        if (!source) return source.error();
        auto target = toUtf8Strict(cleanExportText(r.target));
        if (!target) return target.error();
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        object["source"] = source->toStdString();
        object["target"] = target->toStdString();
        array.push_back(std::move(object));
    }
    std::string text;
    try {
        text = array.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    } catch (const std::exception& e) {
        return Error{QString::fromUtf8(e.what())};
    }
    // Strings are escaped, so every line feed in the dump is a line end of the layout.
    QByteArray out;
    out.reserve(qsizetype(text.size() + text.size() / 16));
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

namespace {

QString firstCodePoints(const QString& text, qsizetype count) {
    qsizetype taken = 0;
    qsizetype i = 0;
    while (i < text.size() && taken < count) {
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        ++taken;
    }
    return text.left(i);
}

Status checkCellText(const QString& text) {
    if (xml::findUnwritable(text))
        return Error{firstCodePoints(text, kMaxCellText) + QStringLiteral(" cannot be used in worksheets.")};
    const qsizetype length = py::length(text);
    if (length > kMaxCellText) {
        return Error{QStringLiteral("The text \"%1...\" has %2 characters; a worksheet cell holds at most %3.")
                         .arg(firstCodePoints(text, 40))
                         .arg(length)
                         .arg(kMaxCellText)};
    }
    return {};
}

// Spreadsheet readers decode "_xHHHH_" in cell text as the character U+HHHH, so a text that
// holds such a sequence literally would come back changed; its underscore is written as the
// escape of an underscore, "_x005F_", which every reader turns back into "_". A carriage return
// written as itself would be folded into the next line feed by the XML parser of the reader, so
// it is written in that escaped form too.
QByteArray cellBytes(const QString& text) {
    static const QRegularExpression escapeLike(QStringLiteral("_(?=[xX][0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1Char('_')) && !text.contains(QLatin1Char('\r'))) return text.toUtf8();
    QString out = text;
    out.replace(escapeLike, QStringLiteral("_x005F_"));
    out.replace(QLatin1Char('\r'), QStringLiteral("_x000D_"));
    return out.toUtf8();
}

Error xlsxError(lxw_error code) { return Error{QString::fromUtf8(lxw_strerror(code)), int(code)}; }

}  // namespace

Result<QByteArray> xlsxBytes(const HeaderLabels& labels, const QList<ExportRow>& rows) {
    // Every check runs before the workbook exists, so a refused text never leaves a file.
    if (rows.size() + 1 > qsizetype(LXW_ROW_MAX))
        return Error{QStringLiteral("The table has %1 rows; a worksheet holds at most %2 below its header row.")
                         .arg(rows.size())
                         .arg(LXW_ROW_MAX - 1)};
    QList<std::pair<QByteArray, QByteArray>> cells;
    cells.reserve(rows.size() + 1);
    auto addRow = [&](const QString& a, const QString& b) -> Status {
        if (auto s = checkCellText(a); !s) return s;
        if (auto s = checkCellText(b); !s) return s;
        cells.append({cellBytes(a), cellBytes(b)});
        return {};
    };
    if (auto s = addRow(labels.source, labels.target); !s) return s.error();
    for (const ExportRow& r : rows) {
        const QString source = cleanExportText(r.source);
        const QString target = cleanExportText(r.target);
        if (auto s = addRow(source, target); !s) return s.error();
    }

    QTemporaryDir dir;
    if (!dir.isValid()) return Error{QStringLiteral("Cannot create a temporary folder: ") + dir.errorString()};
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    const QByteArray pathBytes = QFile::encodeName(path);
    QByteArray tmpdirBytes = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmpdirBytes.data();
    lxw_workbook* workbook = workbook_new_opt(pathBytes.constData(), &options);
    if (!workbook) return Error{QStringLiteral("Cannot create the workbook.")};
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet");
    lxw_error failure = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (qsizetype i = 0; sheet && i < cells.size() && failure == LXW_NO_ERROR; ++i) {
        const auto& [a, b] = cells[i];
        // Strings only: never a formula, number or error value, whatever the text looks like.
        if (!a.isEmpty()) failure = worksheet_write_string(sheet, lxw_row_t(i), 0, a.constData(), nullptr);
        if (failure == LXW_NO_ERROR && !b.isEmpty())
            failure = worksheet_write_string(sheet, lxw_row_t(i), 1, b.constData(), nullptr);
    }
    const lxw_error closed = workbook_close(workbook);  // frees the workbook in every case
    if (failure != LXW_NO_ERROR) return xlsxError(failure);
    if (closed != LXW_NO_ERROR) return xlsxError(closed);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Error{file.errorString()};
    return file.readAll();
}

Status saveCsv(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("CSV file saved: "), [&] { return csvBytes(labels, rows); });
}

Status saveJson(const QString& fileName, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("JSON file saved: "), [&] { return jsonBytes(rows); });
}

Status saveXlsx(const QString& fileName, const HeaderLabels& labels, const QList<ExportRow>& rows) {
    return saveExportFile(fileName, QStringLiteral("XLSX file saved: "), [&] { return xlsxBytes(labels, rows); });
}

}  // namespace tess::exporter
