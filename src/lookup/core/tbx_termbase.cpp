#include "lookup/core/tbx_termbase.h"

#include "app/core/logger.h"
#include "platform/pytext.h"
#include "platform/xml_inline_text.h"

#include <QFile>
#include <QXmlStreamReader>

namespace tess::lookup {

namespace {

// The element tree, only as far as the term search needs it.
struct Node {
    bool tbx = false;  // in the TBX namespace
    QString name;
    qsizetype parent = -1;
    QList<qsizetype> children;
    bool hasText = false;  // a term under a termSec: its whole text was read
    QString text;
};

bool is(const Node& n, QLatin1StringView name) { return n.tbx && n.name == name; }

// Elements named `name` below `from`, in document order. Iterative: a hostile file may nest
// elements far deeper than the call stack would allow.
void descendants(const QList<Node>& nodes, qsizetype from, QLatin1StringView name, QList<qsizetype>& out) {
    QList<qsizetype> pending(nodes[from].children.crbegin(), nodes[from].children.crend());
    while (!pending.isEmpty()) {
        const qsizetype n = pending.takeLast();
        if (is(nodes[n], name)) out.append(n);
        for (auto c = nodes[n].children.crbegin(); c != nodes[n].children.crend(); ++c) pending.append(*c);
    }
}

// The first term that is the child of a termSec below `section`; -1 when there is none.
qsizetype firstTerm(const QList<Node>& nodes, qsizetype section) {
    QList<qsizetype> pending(nodes[section].children.crbegin(), nodes[section].children.crend());
    while (!pending.isEmpty()) {
        const qsizetype n = pending.takeLast();
        const qsizetype parent = nodes[n].parent;
        if (parent != section && is(nodes[n], QLatin1String("term")) && is(nodes[parent], QLatin1String("termSec")))
            return n;
        for (auto c = nodes[n].children.crbegin(); c != nodes[n].children.crend(); ++c) pending.append(*c);
    }
    return -1;
}

QString termText(const QList<Node>& nodes, qsizetype section) {
    const qsizetype term = firstTerm(nodes, section);
    return term < 0 ? QString() : py::strip(nodes[term].text);
}

}  // namespace

int entryProgress(qsizetype index, qsizetype total) {
    return int(double(index + 1) / double(total) * 100);
}

Result<TermMap> parseTermbase(const QByteArray& document, const ProgressCallback& progress) {
    QXmlStreamReader reader(document);
    QList<Node> nodes;
    QString defaultNamespace;
    qsizetype current = -1;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (nodes.isEmpty()) {
                for (const QXmlStreamNamespaceDeclaration& d : reader.namespaceDeclarations())
                    if (d.prefix().isEmpty()) defaultNamespace = d.namespaceUri().toString();
            }
            Node n;
            n.tbx = reader.namespaceUri() == TBX_NAMESPACE;
            n.name = reader.name().toString();
            n.parent = current;
            const qsizetype index = nodes.size();
            const bool termUnderSection = current >= 0 && is(nodes[current], QLatin1String("termSec")) &&
                                          n.tbx && n.name == QLatin1String("term");
            nodes.append(n);
            if (current >= 0) nodes[current].children.append(index);
            if (termUnderSection) {
                nodes[index].hasText = true;
                nodes[index].text = xml::readInlineText(reader);  // stops on the term's end element
            } else {
                current = index;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (current >= 0) current = nodes[current].parent;
        }
    }
    if (reader.hasError()) {
        return Error{QStringLiteral("%1 (line %2, column %3)")
                         .arg(reader.errorString())
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())};
    }
    if (nodes.isEmpty() || defaultNamespace != TBX_NAMESPACE) return Error{TBX_UNSUPPORTED_TEXT};

    QList<qsizetype> entries;
    descendants(nodes, 0, QLatin1String("conceptEntry"), entries);
    TermMap terms;
    LoggerHandle& log = logger();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QList<qsizetype> sections;
        descendants(nodes, entries[i], QLatin1String("langSec"), sections);
        if (sections.size() >= 2) {
            const QString source = termText(nodes, sections[0]);
            const QString target = termText(nodes, sections[1]);
            if (!source.isEmpty() && !target.isEmpty()) {
                terms.insert(source, target);
                log.info(QStringLiteral("Extracted term: ") + source + QStringLiteral(" -> ") + target);
            }
        }
        if (progress) progress(entryProgress(i, entries.size()));
    }
    if (terms.isEmpty()) return Error{TBX_NO_TERMS_TEXT};
    return terms;
}

Result<TermMap> readTermbase(const QString& path, const ProgressCallback& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Error{file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return Error{file.errorString()};
    return parseTermbase(bytes, progress);
}

}  // namespace tess::lookup
