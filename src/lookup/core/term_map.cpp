/*
 * Renders a term map as a single line of text for the log, with the pairs in map order.
 */
#include "lookup/core/term_map.h"

namespace tess::lookup {

static QString quoted(const QString& text) {
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubled so that escapes stay distinct: a real line break is written \n, while a
        // backslash typed before an n is written \\n.
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out + QLatin1Char('\'');
}

QString TermMap::describe() const {
    QStringList parts;
    for (const TermPair& p : m_pairs) parts.append(quoted(p.source) + QStringLiteral(": ") + quoted(p.target));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

}  // namespace tess::lookup
