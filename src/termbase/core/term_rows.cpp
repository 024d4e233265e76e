/*
 * Holds the rules for table rows and language codes as plain functions that keep no state between
 * calls. Sorting lower-cases the source texts and compares them by code point. An answer trimmed
 * by codeFromAnswer can go on to checkCodes, which tests the form of each code before comparing
 * the two.
 */
#include "termbase/core/term_rows.h"

#include "platform/pytext.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace tess::termbase {

int boundedRowCount(int requested) { return std::clamp(requested, 0, kMaxNewRows); }

namespace {
// UTF-16 units reordered so that surrogates (code points above U+FFFF) sort after U+E000..U+FFFF.
inline char16_t codePointRank(char16_t u) {
    // The two ranges swap places: D800..DFFF becomes F800..FFFF, and E000..FFFF becomes
    // D800..F7FF. So a surrogate D83D ranks as F83D, above FFFD, which ranks as F7FD.
    if (u >= 0xD800 && u <= 0xDFFF) return char16_t(u + 0x2000);
    if (u >= 0xE000) return char16_t(u - 0x800);
    return u;
}
}  // namespace

int compareCodePoints(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y) continue;
        return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void sortBySource(QList<QPair<QString, QString>>& rows) {
    QList<QString> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) keys.append(py::lower(row.first));
    // Indexes are sorted instead of the rows, because keys[i] belongs to rows[i] only while the
    // rows stay where they are.
    QList<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype x, qsizetype y) { return compareCodePoints(keys[x], keys[y]) < 0; });
    QList<QPair<QString, QString>> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (qsizetype i : order) sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

QString codeFromAnswer(const QString& answer, const QString& fallback) {
    const QString code = py::strip(answer);
    return code.isEmpty() ? fallback : code;
}

Status checkCodeIsTag(const QString& code) {
    // Anchored as a whole: "$" alone would also accept a code ending in a line feed.
    static const QRegularExpression tag(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z]{1,8}(-[a-z0-9]{1,8})*")));
    // Matched in lower case, so pt-BR passes as pt-br, while en_US, a trailing hyphen or an empty
    // code is refused.
    if (tag.match(py::lower(code)).hasMatch()) return {};
    return makeError(QStringLiteral("\"%1\" is not a language code. Use letters, optionally followed "
                                    "by hyphen-separated letters or digits, such as en or pt-BR.")
                         .arg(code));
}

Status checkCodesDiffer(const QString& sourceCode, const QString& targetCode) {
    if (py::lower(sourceCode) != py::lower(targetCode)) return {};
    return makeError(QStringLiteral("The source and target language codes must differ."));
}

Status checkCodes(const QString& sourceCode, const QString& targetCode) {
    // The source goes first, so when both codes are malformed the message names the source.
    for (const QString& code : {sourceCode, targetCode})
        if (Status s = checkCodeIsTag(code); !s) return s;
    return checkCodesDiffer(sourceCode, targetCode);
}

}  // namespace tess::termbase
