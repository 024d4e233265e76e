/*
 * Strips inline markup from segment text in small passes, each taking a string and returning a
 * cleaned one, with the patterns built once on first use.
 */
#include "platform/clean_text.h"

#include "platform/pytext.h"

namespace tess {

const QRegularExpression& formattingTagPattern() {
    static const QRegularExpression re(QStringLiteral("<-\\d+->"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

static const QRegularExpression& termMarkPairPattern() {
    // Lazy: each "˹" pairs with the nearest "˺" that follows it before a line feed.
    static const QRegularExpression re(QStringLiteral("\u02F9([^\\n]*?)\u02FA"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString removeFormattingTags(const QString& text) {
    if (!text.contains(QLatin1String("<-"))) return text;
    QString out = text;
    out.remove(formattingTagPattern());
    return out;
}

QString unwrapTermMarks(const QString& text) {
    if (!text.contains(QChar(TERM_MARK_OPEN))) return text;
    QString out = text;
    // The lazy group can itself hold an opening mark: "˹˹a˺" matches from the first mark and comes
    // out as "˹a".
    out.replace(termMarkPairPattern(), QStringLiteral("\\1"));
    return out;
}

QString clean_text(const QString& text) {
    // Trimming comes last because removing a tag can leave a blank at an end: "<-1-> a" becomes "
    // a", then "a".
    return py::strip(unwrapTermMarks(removeFormattingTags(text)));
}

QString removeTermMarks(const QString& text) {
    QString out = text;
    out.remove(QChar(TERM_MARK_OPEN));
    out.remove(QChar(TERM_MARK_CLOSE));
    return out;
}

}  // namespace tess
