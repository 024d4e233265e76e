#include "support/core/docx_inspect.h"

#include <QXmlStreamReader>
#include <zip.h>

namespace tess::test {

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

struct Archive {
    explicit Archive(const QByteArray& bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!zip) zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~Archive() {
        if (zip) zip_discard(zip);
    }
    zip_t* zip = nullptr;
};

bool switchedOn(const QXmlStreamAttributes& a, bool isUnderline) {
    const QString v = a.value(kW, QStringLiteral("val")).toString();
    if (v.isEmpty()) return true;
    if (v == u"false" || v == u"0" || v == u"off") return false;
    return !(isUnderline && v == u"none");
}

}  // namespace

QStringList zipEntryNames(const QByteArray& archive) {
    Archive a(archive);
    QStringList names;
    if (!a.zip) return names;
    const zip_int64_t n = zip_get_num_entries(a.zip, 0);
    for (zip_int64_t i = 0; i < n; ++i) names << QString::fromUtf8(zip_get_name(a.zip, zip_uint64_t(i), 0));
    return names;
}

std::optional<QByteArray> zipEntry(const QByteArray& archive, const QString& name) {
    Archive a(archive);
    if (!a.zip) return std::nullopt;
    zip_file_t* f = zip_fopen(a.zip, name.toUtf8().constData(), 0);
    if (!f) return std::nullopt;
    QByteArray out;
    char chunk[16384];
    zip_int64_t got;
    while ((got = zip_fread(f, chunk, sizeof chunk)) > 0) out.append(chunk, qsizetype(got));
    zip_fclose(f);
    if (got < 0) return std::nullopt;
    return out;
}

QList<DocxRuns> docxParagraphs(const QByteArray& documentXml) {
    QList<DocxRuns> paragraphs;
    QXmlStreamReader r(documentXml);
    int depth = 0;
    int paragraphDepth = -1, runDepth = -1, propertiesDepth = -1;
    DocxRun run;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const bool w = r.namespaceUri() == kW;
            const QStringView name = r.name();
            if (w && name == u"p" && depth == 3) {  // document > body > p
                paragraphDepth = depth;
                paragraphs.append(DocxRuns{});
            } else if (w && name == u"r" && paragraphDepth >= 0 && depth == paragraphDepth + 1) {
                runDepth = depth;
                run = DocxRun{};
            } else if (runDepth >= 0 && w && name == u"rPr" && depth == runDepth + 1) {
                propertiesDepth = depth;
                run.hasProperties = true;
            } else if (propertiesDepth >= 0 && depth == propertiesDepth + 1) {
                QString entry = name.toString();
                const QString v = r.attributes().value(kW, QStringLiteral("val")).toString();
                if (!v.isEmpty()) entry += QLatin1Char('=') + v;
                run.properties += (run.properties.isEmpty() ? QString() : QStringLiteral(",")) + entry;
                if (w && name == u"b") run.bold = switchedOn(r.attributes(), false);
                if (w && name == u"i") run.italic = switchedOn(r.attributes(), false);
                if (w && name == u"u") run.underline = switchedOn(r.attributes(), true);
            } else if (runDepth >= 0 && w && depth == runDepth + 1) {
                if (name == u"t") {
                    run.text += r.readElementText();  // consumes the end tag
                    --depth;
                } else if (name == u"tab") run.text += QLatin1Char('\t');
                else if (name == u"br" || name == u"cr") run.text += QLatin1Char('\n');
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == propertiesDepth) propertiesDepth = -1;
            else if (depth == runDepth) {
                paragraphs.last().append(run);
                runDepth = -1;
            } else if (depth == paragraphDepth) {
                paragraphDepth = -1;
            }
            --depth;
        }
    }
    if (r.hasError()) qFatal("document.xml is not well formed: %s", qPrintable(r.errorString()));
    return paragraphs;
}

QStringList formattedSpans(const DocxRuns& runs) {
    QStringList spans;
    QString text, flags;
    for (const DocxRun& run : runs) {
        if (run.text.isEmpty()) continue;
        QString f;
        if (run.bold) f += QLatin1Char('b');
        if (run.italic) f += QLatin1Char('i');
        if (run.underline) f += QLatin1Char('u');
        if (!text.isEmpty() && f != flags) {
            spans << text + QLatin1Char('|') + flags;
            text.clear();
        }
        text += run.text;
        flags = f;
    }
    if (!text.isEmpty()) spans << text + QLatin1Char('|') + flags;
    return spans;
}

}  // namespace tess::test
