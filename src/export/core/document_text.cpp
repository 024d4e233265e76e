#include "export/core/document_text.h"

#include "platform/sqlite.h"
#include "platform/xml_writer.h"

#include <QRegularExpression>
#include <limits>

namespace tess::exporter {

QString unwrapTermMarks(const QString& text) {
    static const QRegularExpression mark(QStringLiteral("\u02F9([^\\n]*?)\u02FA"));
    QString out = text;
    out.replace(mark, QStringLiteral("\\1"));
    return out;
}

QString removeFormattingTags(const QString& text) {
    static const QRegularExpression tag(QStringLiteral("<-\\p{Nd}+->"));
    QString out = text;
    out.remove(tag);
    return out;
}

std::optional<int> tagNumber(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        char32_t c = digits[i].unicode();
        if (digits[i].isHighSurrogate() && i + 1 < digits.size()) {
            c = QChar::surrogateToUcs4(digits[i], digits[i + 1]);
            ++i;
        }
        const int d = QChar::digitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 10 + d;
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(value);
}

Result<QByteArray> utf8OrError(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) {
            QString shown = QString::fromUtf8(text.left(40).toUtf8());
            if (n > 40) shown += QStringLiteral("...");
            return Error{QStringLiteral("The text \"%1\" holds a broken character (%2), which UTF-8 files cannot store.")
                             .arg(shown, xml::codePointName(c.unicode()))};
        }
    }
    return text.toUtf8();
}

Result<QStringList> readWorkingTargets(const QString& dbPath) {
    auto conn = sql::Connection::open(dbPath);
    if (!conn) return conn.error();
    auto rows = conn->query(QStringLiteral("SELECT target FROM data"));
    if (!rows) return rows.error();
    QStringList targets;
    targets.reserve(rows->size());
    for (const sql::Row& r : *rows) targets.append(sql::toText(r.value(0)));
    return targets;
}

}  // namespace tess::exporter
