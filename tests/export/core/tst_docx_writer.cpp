/*
 * Follows a target text on its way into a Word document: tags and term marks become runs, runs
 * become document XML, and exportDocx adds the metadata and writes the file. A StyleMap links tag
 * numbers to stored run properties; whether it is empty decides between the plain and the styled
 * way. The early tests check single steps in memory, the middle ones the export with its hooks,
 * their order and its failures. The last ones read the result back through the program's own
 * import and through LibreOffice.
 */
#include "export/core/docx_writer.h"
#include "export/core/document_text.h"

#include "importers/core/docx_reader.h"

#include "support/core/prerequisites.h"
#include "support/core/docx_inspect.h"
#include "support/core/log_capture.h"
#include "support/core/office_convert.h"
#include "support/core/temp_workdir.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

using namespace tess;
using namespace tess::exporter;

// Lets DocxMode be a column of metadataMatrix. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(tess::exporter::DocxMode)

namespace {

// Stored entries are parsed on their own, away from a document, so each has to declare the
// prefixes it uses. Defined ahead of kBold and the others, because entry() reads it while they are
// being initialised.
const QString kNs = QStringLiteral("xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

// A run-properties entry in the form the document import stores it.
QString entry(const QString& children) {
    return QStringLiteral("<w:rPr ") + kNs + QStringLiteral(">\n") + children + QStringLiteral("</w:rPr>\n");
}

const QString kBold = entry(QStringLiteral("  <w:b/>\n"));
const QString kItalic = entry(QStringLiteral("  <w:i/>\n"));
const QString kUnderline = entry(QStringLiteral("  <w:u w:val=\"single\"/>\n"));

// Numbers 1 to 3 are usable, 4 to 8 are present but unusable, and 9 is left out on purpose: the
// tests use it as a number without an entry.
StyleMap sampleStyles() {
    return {
        {1, kBold},
        {2, kItalic},
        {3, kUnderline},
        {4, QString()},                                              // empty
        {5, QStringLiteral("<w:rPr ") + kNs + QStringLiteral("><w:b></w:rPr>")},  // broken
        {6, QStringLiteral("<rPr><b/></rPr>")},                     // foreign
        {7, QStringLiteral("<w:pPr ") + kNs + QStringLiteral("/>")},  // not run properties
        {8, QStringLiteral("bold")},                                 // not XML
    };
}

// "text|b" style descriptions of a paragraph's runs: the text, then the run's property names.
QStringList describe(const docx::Paragraph& p) {
    // A run without properties ends in a bare bar, as in "a|"; bold gives "a|rPr w:b". An empty
    // run is "|", so runs without text still count in the comparisons.
    QStringList out;
    for (const docx::Run& r : p.runs) {
        QString names;
        if (r.properties) {
            // Written even when there are no children, so an empty properties element differs from
            // no element.
            names = QStringLiteral("rPr");
            for (const xml::Element& c : r.properties->children) names += QLatin1Char(' ') + c.name;
        }
        out << r.text + QLatin1Char('|') + names;
    }
    return out;
}

// Gives empty bytes when the file cannot be opened or the part is not in it; the comparisons that
// follow then fail instead of this helper.
QByteArray documentPart(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return test::zipEntry(f.readAll(), QStringLiteral("word/document.xml")).value_or(QByteArray());
}

QByteArray corePart(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return test::zipEntry(f.readAll(), QStringLiteral("docProps/core.xml")).value_or(QByteArray());
}

// The text of each core property element, "<absent>" when there is none.
QString coreValue(const QByteArray& core, const QString& qualifiedName) {
    // Returns the first match. An element without text gives an empty string, which is not the
    // same as "<absent>". Malformed XML also ends the loop, since atEnd() is true after an error.
    QXmlStreamReader r(core);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.qualifiedName() == qualifiedName) return r.readElementText();
    }
    return QStringLiteral("<absent>");
}

QList<ExportRow> rowsOf(const QStringList& targets) {
    QList<ExportRow> rows;
    // The source text is the same for each row, as the export under test is expected to use the
    // target.
    for (const QString& t : targets) rows.append(ExportRow{QStringLiteral("source"), t});
    return rows;
}

}  // namespace

class TestDocxWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tags pair up from left to right whatever their numbers, and the first number of a pair picks
    // the style. Text before, between and after pairs becomes runs of its own, even when it is
    // empty. Text that holds a tag but no pair is one run, styled by its first tag.
    void styledParagraphs_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("tagged word in a sentence")
            << "Hello <-1->world<-1->!" << QStringList{"Hello |", "world|rPr w:b", "!|"};
        // The five are: nothing before the first pair, "a", nothing between the pairs, "b",
        // nothing after the last.
        QTest::newRow("two adjacent pairs give five runs")
            << "<-1->a<-1-><-2->b<-2->" << QStringList{"|", "a|rPr w:b", "|", "b|rPr w:i", "|"};
        QTest::newRow("pair of different numbers takes the first")
            << "<-1->a<-2->" << QStringList{"|", "a|rPr w:b", "|"};
        QTest::newRow("lone tag styles the whole text") << "x <-3->y" << QStringList{"x y|rPr w:u"};
        // A pair has to lie within one line. Both tags are therefore lone, they are removed, and
        // the first one styles the whole text, line feed included.
        QTest::newRow("pair across a line feed is no pair")
            << "p <-1->a\nb<-1-> q" << QStringList{"p a\nb q|rPr w:b"};
        // The first two tags form a pair, so "x " takes style 1. What remains is "y<-2->", a text
        // with a lone tag, and it takes style 2 as a whole, with no empty run after it.
        QTest::newRow("lone tag before a pair")
            << "<-1->x <-2->y<-2->" << QStringList{"|", "x |rPr w:b", "y|rPr w:i"};
        QTest::newRow("text between pairs")
            << "a<-1->b<-1->c<-2->d<-2->e" << QStringList{"a|", "b|rPr w:b", "c|", "d|rPr w:i", "e|"};
        QTest::newRow("number without an entry") << "<-9->z<-9->" << QStringList{"|", "z|", "|"};
        // The number does not fit an int, so it finds no entry. The tags still pair and still
        // vanish from the text.
        QTest::newRow("number beyond any entry")
            << "<-99999999999->z<-99999999999->" << QStringList{"|", "z|", "|"};
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("<-\u0661->z<-\u0661->") << QStringList{"|", "z|rPr w:b", "|"};
        QTest::newRow("leading zeros") << "<-002->z<-002->" << QStringList{"|", "z|rPr w:i", "|"};
        QTest::newRow("no tag at all") << "plain text" << QStringList{"plain text|"};
        QTest::newRow("empty target gives one empty run") << "" << QStringList{"|"};
        QTest::newRow("term marks unwrapped, tags kept")
            << QStringLiteral("<-1->\u02F9term\u02FA<-1-> \u02F9b\u02FA") << QStringList{"|", "term|rPr w:b", " b|"};
        QTest::newRow("mark pair across a line feed stays")
            << QStringLiteral("\u02F9a\nb\u02FA") << QStringList{QStringLiteral("\u02F9a\nb\u02FA|")};
        QTest::newRow("tabs and breaks stay in the run")
            << "<-1->a\tb<-1->\r\n" << QStringList{"|", "a\tb|rPr w:b", "\r\n|"};
        // Entries that are not a run-properties element give plain runs, not a broken document.
        QTest::newRow("empty entry") << "<-4->z<-4->" << QStringList{"|", "z|", "|"};
        // Still three runs: an unusable entry costs the formatting, never the text or the way it
        // is split.
        QTest::newRow("broken entry") << "<-5->z<-5->" << QStringList{"|", "z|", "|"};
        QTest::newRow("foreign entry") << "<-6->z<-6->" << QStringList{"|", "z|", "|"};
        QTest::newRow("paragraph properties entry") << "<-7->z<-7->" << QStringList{"|", "z|", "|"};
        QTest::newRow("text entry") << "<-8->z<-8->" << QStringList{"|", "z|", "|"};
    }

    void styledParagraphs() {
        QFETCH(QString, target);
        QFETCH(QStringList, runs);
        QCOMPARE(describe(styledDocxParagraph(target, sampleStyles())), runs);
    }

    void plainParagraphs_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("tags removed") << "<-1->a<-1->" << QStringList{"a|"};
        QTest::newRow("lone tag removed") << "x <-3->y" << QStringList{"x y|"};
        // Differs from the styled way, where an empty target gives one empty run.
        QTest::newRow("empty target, no run") << "" << QStringList{};
        QTest::newRow("only tags, no run") << "<-1-><-1->" << QStringList{};
        QTest::newRow("blank kept") << " " << QStringList{" |"};
        QTest::newRow("term mark") << QStringLiteral("\u02F9term\u02FA") << QStringList{"term|"};
        QTest::newRow("mark pair across a line feed stays")
            << QStringLiteral("\u02F9a\nb\u02FA") << QStringList{QStringLiteral("\u02F9a\nb\u02FA|")};
        // The order of the steps matters: unwrapping first turns the text into "<-1->x", and the
        // tag removal then leaves "x". The other way round the tag would stay in the document.
        QTest::newRow("tag made by unwrapping is removed") << QStringLiteral("<-\u02F91\u02FA->x") << QStringList{"x|"};
        QTest::newRow("tabs and breaks") << "a\tb\nc" << QStringList{"a\tb\nc|"};
    }

    void plainParagraphs() {
        QFETCH(QString, target);
        QFETCH(QStringList, runs);
        QCOMPARE(describe(plainDocxParagraph(target)), runs);
    }

    void modeFollowsTheMap() {
        // Only an empty map means plain; what the entries contain plays no part.
        QCOMPARE(docxModeFor({}), DocxMode::Plain);
        QCOMPARE(docxModeFor({{1, kBold}}), DocxMode::Styled);
        // With a map, even untagged text is built the styled way (one run, also when empty).
        const auto body = docxBody(rowsOf({QString(), QStringLiteral("<-1->a<-1->")}), {{7, kBold}});
        QCOMPARE(describe(body[0]), QStringList{"|"});
        // The map holds 7 but not 1, so "a" stays unformatted yet keeps its empty neighbours. The
        // extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(describe(body[1]), (QStringList{"|", "a|", "|"}));
        const auto plain = docxBody(rowsOf({QString(), QStringLiteral("<-1->a<-1->")}), {});
        QCOMPARE(describe(plain[0]), QStringList{});
        QCOMPARE(describe(plain[1]), QStringList{"a|"});
    }

    void styledRunsAsWritten() {
        auto xml = docx::documentXml(docxBody(rowsOf({QStringLiteral("<-1->a<-1-><-2->b<-2->"), QStringLiteral("<-3->x\ty\nz<-3->")}),
                                              sampleStyles()));
        QVERIFY(xml.ok());
        // Eight is the length of "<w:body>", so the slice starts right after that tag. It ends
        // before the section properties, leaving just the two paragraphs to compare.
        const qsizetype from = xml->indexOf("<w:body>") + 8;
        QCOMPARE(xml->mid(from, xml->indexOf("<w:sectPr>") - from),
                 QByteArray("<w:p><w:r/><w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r><w:r/>"
                            "<w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r><w:r/></w:p>"
                            // A line feed between the tags: no pair, one run styled by the first tag.
                            "<w:p><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>x</w:t><w:tab/><w:t>y</w:t><w:br/>"
                            "<w:t>z</w:t></w:r></w:p>"));
    }

    void promptAnswers_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::newRow("confirmed") << true << "Ann" << "Ann";
        QTest::newRow("surrounding blanks kept") << true << "  Ann " << "  Ann ";
        // An answer of nothing but blanks counts as no answer, while blanks around a text are kept
        // as typed. Blank is meant in the Unicode sense, so the ideographic space in the next row
        // counts too.
        QTest::newRow("blanks only") << true << "   " << "";
        QTest::newRow("ideographic space only") << true << QStringLiteral("\u3000") << "";
        QTest::newRow("empty") << true << "" << "";
        // Cancelling discards what was typed.
        QTest::newRow("cancelled with text") << false << "Ann" << "";
    }

    void promptAnswers() {
        QFETCH(bool, accepted);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QCOMPARE(docxMetadataAnswer(accepted, typed), answer);
    }

    // The order is checked as well as the names; it is the one metadataMatrix uses for its
    // answers.
    void fieldNames() {
        QStringList names;
        for (DocxMetadataField f : DOCX_METADATA_FIELDS) names << docxMetadataFieldName(f);
        QCOMPARE(names, (QStringList{"Author", "Title", "Subject", "Keywords", "Comments"}));
    }

    void metadataMatrix_data() {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QStringList>("answers");  // author, title, subject, keywords, comments
        QTest::addColumn<DocxMode>("mode");
        QTest::addColumn<QStringList>("expected");  // the same order; "-" for a property not set
        const QStringList none{"", "", "", "", ""};
        const QStringList all{"Ann", "T", "S", "K", "C"};
        // Without metadata from the user both modes write the same: the default author and
        // comment, and no title, subject or keywords at all.
        QTest::newRow("no, plain") << false << none << DocxMode::Plain
                                   << QStringList{"Tessaroven", "-", "-", "-", "Generated by Tessaroven"};
        QTest::newRow("no, styled") << false << none << DocxMode::Styled
                                    << QStringList{"Tessaroven", "-", "-", "-", "Generated by Tessaroven"};
        QTest::newRow("yes, all given") << true << all << DocxMode::Plain << all;
        QTest::newRow("yes, all given, styled") << true << all << DocxMode::Styled << all;
        // Wanted but left empty is not the same as unwanted: title, subject and keywords are now
        // set, to empty strings. Author and comment fall back to their defaults.
        QTest::newRow("yes, all empty, plain") << true << none << DocxMode::Plain
                                               << QStringList{"Tessaroven", "", "", "", "Generated by Tessaroven"};
        // The one place where the modes differ: the styled way leaves an empty comment empty,
        // though an empty author still gets the default.
        QTest::newRow("yes, all empty, styled") << true << none << DocxMode::Styled
                                                << QStringList{"Tessaroven", "", "", "", ""};
        QTest::newRow("yes, blanks kept") << true << QStringList{" A ", "", "", "", " c"} << DocxMode::Styled
                                          << QStringList{" A ", "", "", "", " c"};
    }

    void metadataMatrix() {
        QFETCH(bool, wanted);
        QFETCH(QStringList, answers);
        QFETCH(DocxMode, mode);
        QFETCH(QStringList, expected);
        std::optional<DocxMetadataAnswers> given;
        // Stays unset when no metadata is wanted, which is how docxCoreProperties tells "no" from
        // five empty answers.
        if (wanted) given = DocxMetadataAnswers{answers[0], answers[1], answers[2], answers[3], answers[4]};
        const docx::CoreProperties core = docxCoreProperties(given, mode);
        // Shows an unset property as "-", so it cannot be mistaken for one set to an empty string.
        const auto shown = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("-"); };
        QCOMPARE((QStringList{shown(core.creator), shown(core.title), shown(core.subject), shown(core.keywords),
                              shown(core.description)}),
                 expected);
    }

    void plainExport() {
        test::TempWorkdir wd;
        test::LogCapture log;
        int asked = 0;
        DocxExportHooks hooks;
        // Both style map hooks fail when called, so the success of the export proves that plain
        // mode never touches them.
        hooks.saveStyleMap = [](const QString&) -> Status { return Error{QStringLiteral("no style map in plain mode")}; };
        hooks.reloadStyleMap = hooks.saveStyleMap;
        hooks.askMetadata = [&] {
            ++asked;
            return std::optional<DocxMetadataAnswers>(DocxMetadataAnswers{{}, QStringLiteral("My title"), {}, {}, {}});
        };
        // A fixed time in UTC makes the created property predictable, down to the closing Z
        // checked at the end.
        const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
        QVERIFY(exportDocx(QStringLiteral("out.docx"), rowsOf({QStringLiteral("<-1->One<-1->"), QString(), QStringLiteral("a\tb")}),
                           {}, hooks, when)
                    .ok());
        QVERIFY(!QFile::exists(QStringLiteral("settings/docx_styles.xml")));
        // The question is put once for the whole export, not once per row; there are three rows
        // here.
        QCOMPARE(asked, 1);
        QCOMPARE(log.messages(), QStringList{"DOCX file saved (no styles): out.docx"});
        const auto paragraphs = test::docxParagraphs(documentPart(QStringLiteral("out.docx")));
        QCOMPARE(paragraphs.size(), 3);
        QCOMPARE(paragraphs[0], (test::DocxRuns{test::DocxRun{QStringLiteral("One")}}));
        // The empty target keeps its place as a paragraph without runs, so paragraphs and rows
        // still match one to one.
        QVERIFY(paragraphs[1].isEmpty());
        QCOMPARE(paragraphs[2], (test::DocxRuns{test::DocxRun{QStringLiteral("a\tb")}}));
        const QByteArray core = corePart(QStringLiteral("out.docx"));
        QCOMPARE(coreValue(core, QStringLiteral("dc:creator")), QStringLiteral("Tessaroven"));
        QCOMPARE(coreValue(core, QStringLiteral("dc:title")), QStringLiteral("My title"));
        QCOMPARE(coreValue(core, QStringLiteral("dc:description")), QStringLiteral("Generated by Tessaroven"));
        QCOMPARE(coreValue(core, QStringLiteral("dcterms:created")), QStringLiteral("2024-01-02T03:04:05Z"));
    }

    void styledExportOrder() {
        test::TempWorkdir wd;
        test::LogCapture log;
        // Entry 5 is broken XML on purpose: the style file has to carry entries as they are, and
        // both comparisons with the map below include it.
        const StyleMap styles{{1, kBold}, {5, QStringLiteral("<w:rPr ") + kNs + QStringLiteral("><w:b></w:rPr>")}};
        QStringList events;
        std::optional<StyleMap> replaced;
        DocxExportHooks hooks;
        // Does the real saving besides noting the event, because the export reloads only when the
        // file is there.
        hooks.saveStyleMap = [&](const QString& path) {
            events << QStringLiteral("save ") + path;
            return saveStylesToFile(path, styles);
        };
        hooks.reloadStyleMap = [&](const QString& path) -> Status {
            events << QStringLiteral("reload ") + path;
            // A failed read is handed on as the hook's status, which would make the export fail
            // rather than go on with an unread map.
            auto read = loadStylesFromFile(path);
            if (!read) return read.error();
            replaced = *read;
            return {};
        };
        hooks.askMetadata = [&] {
            // The map was written and read back before the question.
            events << QStringLiteral("ask");
            return std::optional<DocxMetadataAnswers>(DocxMetadataAnswers{});
        };
        QVERIFY(exportDocx(QStringLiteral("out.docx"), rowsOf({QStringLiteral("Hello <-1->world<-1->!")}), styles, hooks).ok());
        // Saving, reading back and asking happen in this order, each once, and the path is the
        // same for both file steps.
        QCOMPARE(events, (QStringList{"save settings/docx_styles.xml", "reload settings/docx_styles.xml", "ask"}));
        QCOMPARE(replaced, std::optional<StyleMap>(styles));
        QCOMPARE(*loadStylesFromFile(QStringLiteral("settings/docx_styles.xml")), styles);
        QCOMPARE(log.messages(), (QStringList{"Saving styles to: settings/docx_styles.xml", "Styles saved successfully.",
                                              "Loading styles from: settings/docx_styles.xml", "Styles loaded successfully.",
                                              "DOCX file saved (with styles): out.docx"}));
        const auto paragraphs = test::docxParagraphs(documentPart(QStringLiteral("out.docx")));
        QCOMPARE(test::formattedSpans(paragraphs.value(0)), (QStringList{"Hello |", "world|b", "!|"}));
        const QByteArray core = corePart(QStringLiteral("out.docx"));
        // An empty string here, not "<absent>": the element is in the file but has no text.
        QCOMPARE(coreValue(core, QStringLiteral("dc:description")), QString());  // styled, empty answer
        QCOMPARE(coreValue(core, QStringLiteral("dc:creator")), QStringLiteral("Tessaroven"));

        // No file after saving: nothing to read back.
        events.clear();
        log.clear();
        // The file of the first export has to go, or the second would find it and reload it. The
        // new hook reports success without writing anything.
        QVERIFY(QFile::remove(QStringLiteral("settings/docx_styles.xml")));
        hooks.saveStyleMap = [&](const QString& path) -> Status {
            events << QStringLiteral("save ") + path;
            return {};
        };
        QVERIFY(exportDocx(QStringLiteral("out.docx"), rowsOf({QStringLiteral("x")}), styles, hooks).ok());
        QCOMPARE(events, (QStringList{"save settings/docx_styles.xml", "ask"}));
        QVERIFY(!log.containsPrefix(LogLevel::Info, QStringLiteral("Loading styles")));
    }

    // The "asked" column shows how far an export gets. Unusable text and a failed style map stop
    // it before the user is troubled; a title that is too long and a bad destination come to light
    // after the question.
    void failures_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("styleMapFails");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        // One character more than the 255 the message names as the limit.
        QTest::newRow("title of 256 characters") << "ok" << QString(256, QLatin1Char('t')) << false << "out.docx" << true << "255";
        QTest::newRow("character XML cannot carry") << QStringLiteral("bad\u0001") << "" << false << "out.docx" << false << "U+0001";
        QTest::newRow("style map file not written") << "ok" << "" << true << "out.docx" << false << "disk full";
        // An empty expected message matches any text, as the wording of file errors depends on the
        // system.
        QTest::newRow("destination is a folder") << "ok" << "" << false << "settings" << true << "";
        QTest::newRow("destination folder missing") << "ok" << "" << false << "none/out.docx" << true << "";
    }

    void failures() {
        QFETCH(QString, target);
        QFETCH(QString, title);
        QFETCH(bool, styleMapFails);
        QFETCH(QString, path);
        QFETCH(bool, asked);
        QFETCH(QString, message);
        test::TempWorkdir wd;
        // Stands for a document from an earlier export. A failed one must leave its bytes alone,
        // which the last check confirms.
        wd.writeFile(QStringLiteral("out.docx"), "earlier");
        test::LogCapture log;
        bool wasAsked = false;
        DocxExportHooks hooks;
        // Reports success but writes no file, so there is nothing to read back and the reload hook
        // can stay unset.
        hooks.saveStyleMap = [&](const QString&) -> Status {
            if (styleMapFails) return Error{QStringLiteral("disk full")};
            return {};
        };
        hooks.askMetadata = [&] {
            wasAsked = true;
            return std::optional<DocxMetadataAnswers>(DocxMetadataAnswers{{}, title, {}, {}, {}});
        };
        const Status s = exportDocx(path, rowsOf({target}), {{1, kBold}}, hooks);
        QVERIFY(!s.ok());
        QVERIFY2(s.errorMessage().contains(message), qPrintable(s.errorMessage()));
        QCOMPARE(wasAsked, asked);
        // Exactly one error is logged, with the same text the caller gets in the status.
        QCOMPARE(log.messages(LogLevel::Error), QStringList{QStringLiteral("Error saving DOCX file: ") + s.errorMessage()});
        QVERIFY(!log.containsPrefix(LogLevel::Info, QStringLiteral("DOCX file saved")));
        QCOMPARE(wd.readFile(QStringLiteral("out.docx")), QByteArray("earlier"));
    }

    // What the document import reads back from a written document.
    void importReadsItBack_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QString>("readBack");
        QTest::addColumn<QStringList>("entries");  // the read-back map's entries, as their first child
        QTest::newRow("plain text") << "Hello" << false << "Hello" << QStringList{};
        QTest::newRow("plain blanks at the edges") << "  lead and trail " << false << "  lead and trail " << QStringList{};
        QTest::newRow("plain tab and line feed") << "a\tb\nc" << false << "a\tb\nc" << QStringList{};
        // CR and LF each become a break in the document, and a break reads back as a line feed, so
        // one line end turns into two.
        QTest::newRow("plain CR LF is two breaks") << "a\r\nb" << false << "a\n\nb" << QStringList{};
        QTest::newRow("plain beyond ASCII") << QStringLiteral("\u00e9\u4E2D\U0001F600") << false
                                            << QStringLiteral("\u00e9\u4E2D\U0001F600") << QStringList{};
        QTest::newRow("plain empty") << "" << false << "" << QStringList{};
        QTest::newRow("plain drops tags") << "<-1->x<-1->" << false << "x" << QStringList{};
        QTest::newRow("styled word") << "Hello <-1->world<-1->!" << true << "Hello <-1->world<-1->!" << QStringList{"w:b"};
        QTest::newRow("styled five runs") << "<-1->a<-1-><-2->b<-2->" << true << "<-1->a<-1-><-2->b<-2->"
                                          << QStringList{"w:b", "w:i"};
        // The import numbers the styles it finds itself, so 3 comes back as 1. The entry column
        // shows that the formatting is still the underline.
        QTest::newRow("styled numbers start again at 1") << "<-3->u<-3->" << true << "<-1->u<-1->" << QStringList{"w:u"};
        // The lone tag styles the whole text on export, so the import finds one styled run and
        // puts a pair around it.
        QTest::newRow("styled lone tag") << "x <-2->y" << true << "<-1->x y<-1->" << QStringList{"w:i"};
        QTest::newRow("styled broken entry is plain") << "<-5->z<-5->" << true << "z" << QStringList{};
        QTest::newRow("styled empty") << "" << true << "" << QStringList{};
    }

    void importReadsItBack() {
        QFETCH(QString, target);
        QFETCH(bool, styled);
        QFETCH(QString, readBack);
        QFETCH(QStringList, entries);
        test::TempWorkdir wd;
        // An empty map selects plain mode, so the same test covers both ways of writing.
        const StyleMap styles = styled ? sampleStyles() : StyleMap{};
        // The hooks are left empty: an export has to work when nobody saves the map or answers the
        // question.
        QVERIFY(exportDocx(QStringLiteral("out.docx"), rowsOf({target}), styles, {}).ok());
        auto handler = importers::DocxHandler::open(QStringLiteral("out.docx"), {}, 0);
        QVERIFY2(handler.ok(), qPrintable(handler.errorMessage()));
        QCOMPARE(handler->read_file(), QStringList{readBack});
        QStringList firstChildren;
        for (const QString& stored : handler->styles) {
            const auto parsed = docx::parseRunProperties(stored);
            // Checked before use, as the lines below reach into the parsed element. It also shows
            // that the import stores entries in a form the export can parse.
            QVERIFY2(parsed, qPrintable(stored));
            firstChildren << (parsed->children.empty() ? QString() : parsed->children.front().name);
        }
        QCOMPARE(firstChildren, entries);

        // Exported again with what the import read, the document keeps its text and formatting;
        // where the tags still pair up as before, it comes out byte for byte the same.
        if (styled) {
            // When the import found no styles, its empty map would switch the second export to
            // plain mode. An empty target would then lose its empty run, so the first map is
            // passed to stay in styled mode.
            QVERIFY(exportDocx(QStringLiteral("again.docx"), rowsOf({readBack}), handler->styles.isEmpty() ? styles : handler->styles, {}).ok());
            const QByteArray first = documentPart(QStringLiteral("out.docx"));
            const QByteArray second = documentPart(QStringLiteral("again.docx"));
            // The spans leave out empty runs and show text with its formatting, so they agree even
            // where the tags have changed.
            QCOMPARE(test::formattedSpans(test::docxParagraphs(second).value(0)), test::formattedSpans(test::docxParagraphs(first).value(0)));
            // The lone tag shows why the bytes are not always compared: "x <-2->y" has one tag and
            // reads back as "<-1->x y<-1->" with two. The text is the same, but the second export
            // adds empty runs around the styled one.
            if (removeFormattingTags(readBack) == removeFormattingTags(target) && readBack.count(QStringLiteral("<-")) == target.count(QStringLiteral("<-")))
                QCOMPARE(second, first);
        }
    }

    // LibreOffice reads the document, and the text and the bold, italic and underlined runs
    // come through its own Word export.
    void wordProcessorReadsIt() {
        // An outside program does the reading, so the test is skipped on machines without it.
        if (test::officeProgram().isEmpty()) TESS_SKIP("LibreOffice is not installed");
        test::TempWorkdir wd;
        // Each target covers one case: styles within a sentence, adjacent pairs, a tab, an empty
        // paragraph, an unusable entry and a line feed inside a single tag. The checks below go by
        // position, so a new target belongs at the end.
        const QStringList targets{
            QStringLiteral("Hello <-1->world<-1->!"),
            QStringLiteral("<-2->slanted<-2-> and <-3->underlined<-3->"),
            QStringLiteral("<-1->a<-1-><-2->b<-2->"),
            QStringLiteral("tab\there"),
            QString(),
            QStringLiteral("<-6->foreign<-6-> stays readable \u00e9\u4E2D"),
            QStringLiteral("<-1->line\nbreak<-1->"),
        };
        DocxExportHooks hooks;
        hooks.askMetadata = [] {
            return std::optional<DocxMetadataAnswers>(DocxMetadataAnswers{QStringLiteral("Ann"), QStringLiteral("Report"), {}, {}, {}});
        };
        QVERIFY(exportDocx(wd.filePath(QStringLiteral("in.docx")), rowsOf(targets), sampleStyles(), hooks).ok());

        auto resaved = test::convertWithOffice(wd.filePath(QStringLiteral("in.docx")), QStringLiteral("docx:MS Word 2007 XML"),
                                               wd.filePath(QStringLiteral("office")));
        QVERIFY2(resaved.ok(), qPrintable(resaved.errorMessage()));
        const auto paragraphs = test::docxParagraphs(documentPart(*resaved));
        // Comes before the indexing below, which needs a paragraph for each target.
        QCOMPARE(paragraphs.size(), targets.size());
        QCOMPARE(test::formattedSpans(paragraphs[0]), (QStringList{"Hello |", "world|b", "!|"}));
        QCOMPARE(test::formattedSpans(paragraphs[1]), (QStringList{"slanted|i", " and |", "underlined|u"}));
        // The export writes five runs here; the three empty ones do not show up as spans.
        QCOMPARE(test::formattedSpans(paragraphs[2]), (QStringList{"a|b", "b|i"}));
        QCOMPARE(test::formattedSpans(paragraphs[3]), (QStringList{"tab\there|"}));
        QCOMPARE(test::formattedSpans(paragraphs[4]), QStringList{});
        // The entry is unusable, so "foreign" has no formatting and joins the plain text after it
        // in a single span.
        QCOMPARE(test::formattedSpans(paragraphs[5]), (QStringList{QStringLiteral("foreign stays readable \u00e9\u4E2D|")}));
        // The pair holds no real line feed problem for the style: both tags are lone, and the
        // first makes the whole text bold, break included.
        QCOMPARE(test::formattedSpans(paragraphs[6]), (QStringList{"line\nbreak|b"}));
        const QByteArray core = corePart(*resaved);
        QCOMPARE(coreValue(core, QStringLiteral("dc:title")), QStringLiteral("Report"));
        QCOMPARE(coreValue(core, QStringLiteral("dc:creator")), QStringLiteral("Ann"));

        auto text = test::convertWithOffice(wd.filePath(QStringLiteral("in.docx")), QStringLiteral("txt:Text (encoded):UTF8"),
                                            wd.filePath(QStringLiteral("office")));
        QVERIFY2(text.ok(), qPrintable(text.errorMessage()));
        QFile f(*text);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString plain = QString::fromUtf8(f.readAll());
        // The text export may start with a byte order mark, which would otherwise count as part of
        // the first line.
        if (plain.startsWith(QChar(0xFEFF))) plain.remove(0, 1);
        // Only the first six lines are compared. The seventh target contains a break of its own
        // and would not come out as a single line.
        QCOMPARE(plain.split(QRegularExpression(QStringLiteral("\r?\n"))).mid(0, 6),
                 (QStringList{"Hello world!", "slanted and underlined", "ab", "tab\there", "",
                              QStringLiteral("foreign stays readable \u00e9\u4E2D")}));
    }
};

// Unlike the start-up tests, these need no windows, so they run without a GUI application.
TESS_GUILESS_TEST_MAIN(TestDocxWriter)
#include "tst_docx_writer.moc"
