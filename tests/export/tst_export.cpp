/*
 * Runs Export::save_as() from the grid of a real main window to the file on disk, with the dialogs
 * and message boxes answered by a script. A test seeds the grid, queues its answers in the order
 * the export asks for them, calls save_as(), and then checks the prompts, the log, the remembered
 * path and format, and the files in "out". One window serves all the tests, so init() puts shared
 * state back before each run, and cleanup() fails a test that leaves an answer unused.
 */
#include "export/export.h"

#include "export/core/style_map_file.h"
#include "mainwindow/main_window.h"
#include "support/core/docx_inspect.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <QtTest>

// Has to stand before the first qpdf header, because those headers read it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <stdexcept>

using namespace tess;
using test::FakePrompts;
using test::TextRow;
using Rows = QList<TextRow>;
using Texts = QList<std::optional<QString>>;  // answers to text prompts; nullopt cancels
using Handler = std::function<int(QDialog&)>;

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Texts)

namespace {

// The line breaks and indentation belong to the value: styleMapFileWrittenAndReadBack() compares
// the map read back from the file with this exact text.
const QString BOLD = QStringLiteral(
    "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n  <w:b/>\n</w:rPr>\n");
// Holds a letter beyond ASCII and an entity, so that the style file has to use a character
// reference and escape an ampersand that is already part of an escape.
const QString ITALIC_FONT = QStringLiteral(
    "<w:rPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n  <w:i/>\n"
    "  <w:rFonts w:ascii=\"Über &amp; Co\"/>\n</w:rPr>\n");

// Picks a group and a format in the dialog the way the translator does, then presses OK.
Handler choose(bool bilingual, const QString& format) {
    // Captures by value, as the handler runs later, inside save_as(), when the arguments of
    // choose() are gone.
    return [=](QDialog& dialog) {
        auto* d = qobject_cast<ExportDialog*>(&dialog);
        // A dialog of another type is turned down, which the export then treats as a cancelled
        // dialog.
        if (!d) return int(QDialog::Rejected);
        (bilingual ? d->source_target_radio : d->target_radio)->click();
        QComboBox* box = bilingual ? d->source_target_combo : d->target_combo;
        // The text must match an entry exactly: for an unknown name findText() gives -1, which
        // leaves the box with nothing selected.
        box->setCurrentIndex(box->findText(format));
        d->ok_button->click();
        return d->result();
    };
}

// Names the four formats of the "Only Target" group; whatever else is passed counts as one for
// source and target.
bool isBilingual(const QString& format) {
    return !QStringList{"DOCX", "HTML", "PDF", "TXT"}.contains(format);
}

QByteArray zipPart(const QByteArray& archive, const QString& name) {
    return test::zipEntry(archive, name).value_or(QByteArray("<no such part>"));
}

QString coreValue(const QByteArray& docx, const QString& qualifiedName) {
    // The name is compared with its prefix, as in "dc:title", so the result depends on the usual
    // prefixes being used in the file. The loop also ends on malformed XML, because atEnd() turns
    // true after an error.
    QXmlStreamReader r(zipPart(docx, QStringLiteral("docProps/core.xml")));
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.qualifiedName() == qualifiedName) return r.readElementText();
    return QString();  // a blank document may leave a property out: the same as empty here
}

QMap<QString, QString> pdfInfo(const QByteArray& bytes) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // The first argument is just a name for messages. qpdf reads from the given memory without
    // copying it, so bytes has to outlive pdf.
    pdf.processMemoryFile("export", bytes.constData(), size_t(bytes.size()));
    QMap<QString, QString> out;
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // The keys keep their leading slash, as in "/Title". The values are decoded to UTF-8 from
    // whichever string encoding the PDF uses.
    for (const std::string& key : info.getKeys())
        out.insert(QString::fromStdString(key), QString::fromStdString(info.getKey(key).getUTF8Value()));
    return out;
}

QStringList filesIn(const QString& dir) {
    // Folders and hidden files are listed too, so that a temporary file left by a writer shows up.
    // Sorting by name gives a fixed order to compare with.
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

}  // namespace

class TestExport : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    // Valid from initTestCase() to cleanupTestCase(), as the window belongs to the fixture.
    MainWindow& w() { return f->window(); }
    Export& exporter() { return *w().export_; }

    // The header texts are export data as well: EN and PT come back as "en,pt" in CSV and as
    // xml:lang="pt" in TMX. Both header items must exist before their text can be set.
    void seed(const Rows& rows, const QString& source = QStringLiteral("EN"), const QString& target = QStringLiteral("PT")) {
        test::seedTable(w(), rows);
        w().table->horizontalHeaderItem(0)->setText(source);
        w().table->horizontalHeaderItem(1)->setText(target);
    }

    // The outcome boxes of the export in order, as "icon|title|text".
    QStringList boxes() const {
        QStringList out;
        for (const auto& m : f->prompts.messages())
            out << QStringLiteral("%1|%2|%3").arg(int(m.icon)).arg(m.title, m.text);
        return out;
    }
    static QString box(QMessageBox::Icon icon, const QString& title, const QString& text) {
        // Has to build the same form as boxes(). Title and text go in through one arg() call, so a
        // percent sign with a digit in the title is not taken for a place to fill.
        return QStringLiteral("%1|%2|%3").arg(int(icon)).arg(title, text);
    }

    static int grayAt(const QImage& image, QPoint p) { return qGray(image.pixel(p)); }

    // The strongest contrast inside `area` against the colour at `background`.
    static int contrast(const QImage& image, const QRect& area, QPoint background) {
        // The background point is a single pixel, so callers pick a spot that the text does not
        // reach.
        const int bg = grayAt(image, background);
        int best = 0;
        // right() and bottom() of a QRect are the last pixels inside it, hence the <=. An empty
        // area gives 0 and so fails the limits of the callers. The area has to lie within the
        // image.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) best = std::max(best, std::abs(qGray(image.pixel(x, y)) - bg));
        return best;
    }

    // Judges the dialog by grabbed pixels, so that the outcome of theme and style sheet together
    // is measured. The limits are steps of grey on a scale of 0 to 255. A failed check returns
    // from this helper alone, and the calling test has to ask currentTestFailed().
    void inspectReadability(ExportDialog& d) {
        d.show();  // as exec() would: a hidden dialog's popup is not the one the user sees
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QComboBox* box = d.target_combo;
        box->showPopup();
        QAbstractItemView* view = box->view();
        // Item rectangles are in the viewport's coordinates, and may reach past its edge.
        const QImage popup = view->viewport()->grab().toImage();
        box->hidePopup();
        for (int row = 1; row < view->model()->rowCount(); ++row) {  // not the current item
            // Cutting the rectangle to the picture keeps the pixel reads inside the image.
            const QRect item = view->visualRect(view->model()->index(row, 0)) & popup.rect();
            // The background is read two pixels from the right end at half height, while the short
            // format names start at the left.
            QVERIFY2(contrast(popup, item, QPoint(item.right() - 2, item.center().y())) > 100,
                     qPrintable(QStringLiteral("popup item %1 readable").arg(row)));
        }

        // In a fresh dialog the target box is the enabled one and the other is disabled, so the
        // two show both states without a click.
        const QImage enabled = d.target_combo->grab().toImage();
        const QImage disabled = d.source_target_combo->grab().toImage();
        // One point, worked out from the enabled box, is used for both pictures, so the boxes need
        // about the same size.
        const QPoint fill(enabled.width() - 6, enabled.height() / 2);
        QVERIFY2(std::abs(grayAt(enabled, fill) - grayAt(disabled, fill)) > 40, "enabled and disabled boxes differ");

        const QImage radio = d.source_target_radio->grab().toImage();  // unchecked
        // The strip of 18 pixels at the left holds the round mark. Its contrast is taken against
        // the far right edge, so an outline that melts into the background fails.
        const QRect indicator(0, 0, 18, radio.height());
        QVERIFY2(contrast(radio, indicator, QPoint(radio.width() - 1, radio.height() / 2)) > 60, "unchecked radio visible");
    }

    void switchGroups(ExportDialog& d) {
        // Emptied so that the exact list below holds just the lines caused by the click.
        f->log.clear();
        d.source_target_radio->click();
        QVERIFY2(!d.target_combo->isEnabled() && d.source_target_combo->isEnabled(), "source and target chosen");
        // Both buttons toggle, so the handler runs twice and both runs agree.
        QCOMPARE(f->log.messages(LogLevel::Info),
                 (QStringList{"Radio button toggled", "Source and Target radio selected", "Radio button toggled",
                              "Source and Target radio selected"}));
        // TBX is not the default of this box, so a choice that was kept can be told from one that
        // was reset to CSV.
        d.source_target_combo->setCurrentIndex(d.source_target_combo->findText(QStringLiteral("TBX")));
        QCOMPARE(d.selected_format(), QStringLiteral("TBX"));
        d.target_radio->click();
        QVERIFY2(d.target_combo->isEnabled() && !d.source_target_combo->isEnabled(), "only target chosen again");
        QCOMPARE(d.source_target_combo->currentText(), QStringLiteral("TBX"));  // kept while disabled
        // The format follows the checked button: the disabled box still shows TBX, yet the answer
        // is DOCX from the other box.
        QCOMPARE(d.selected_format(), QStringLiteral("DOCX"));
    }

    // Has to run before any click, as it checks the defaults: the target group is chosen with
    // DOCX, and the other box is disabled and shows CSV.
    void inspectFreshDialog(ExportDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Export Table"));
        QCOMPARE(d.minimumSize(), QSize(400, 150));
        QCOMPARE(d.parentWidget(), static_cast<QWidget*>(&w()));
        QCOMPARE(d.layout(), static_cast<QLayout*>(d.main_layout));
        QCOMPARE(d.main_layout->contentsMargins(), QMargins(10, 10, 10, 10));
        QCOMPARE(d.main_layout->spacing(), 10);
        QCOMPARE(d.title_label->text(), QStringLiteral("Choose column(s) and file format:"));
        QCOMPARE(d.target_radio->text(), QStringLiteral("Only Target"));
        QCOMPARE(d.source_target_radio->text(), QStringLiteral("Source and Target"));
        QCOMPARE(d.ok_button->text(), QStringLiteral("OK"));
        QCOMPARE(d.cancel_button->text(), QStringLiteral("Cancel"));
        const auto items = [](QComboBox* box) {
            QStringList out;
            for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
            return out;
        };
        QCOMPARE(items(d.target_combo), (QStringList{"DOCX", "HTML", "PDF", "TXT"}));
        QCOMPARE(items(d.source_target_combo),
                 (QStringList{"CSV", "JSON", "Tab-Delimited Text", "TMX", "TBX", "XLIFF", "XLSX"}));
        QVERIFY(d.target_radio->isChecked());
        QVERIFY(d.target_combo->isEnabled());
        QCOMPARE(d.target_combo->currentText(), QStringLiteral("DOCX"));
        QVERIFY(!d.source_target_combo->isEnabled());
        QCOMPARE(d.source_target_combo->currentText(), QStringLiteral("CSV"));
        QVERIFY(d.button_group->exclusive());
        QCOMPARE(d.button_group->buttons().size(), 2);
        for (QComboBox* box : {d.target_combo, d.source_target_combo}) {
            QVERIFY(box->styleSheet().contains(QStringLiteral("background-color: #A3AFB2")));
            QVERIFY(box->styleSheet().contains(QStringLiteral("QComboBox:hover")));
        }

        // Where each piece sits: (row, column) and alignment.
        struct Placed {
            // Widgets and spacers are both compared as layout items. An empty alignment means that
            // none was set and the item fills its cell.
            QLayoutItem* item;
            int row, column;
            Qt::Alignment alignment;
        };
        // Finds the layout item that wraps a widget, so that its position and alignment can be
        // read like those of a spacer.
        const auto itemOf = [&](QWidget* widget) { return d.main_layout->itemAt(d.main_layout->indexOf(widget)); };
        // Cells (1, 0) and (3, 0) hold two items each, a spacer and a widget, which a grid layout
        // allows.
        const QList<Placed> expected{
            {itemOf(d.title_label), 0, 0, Qt::AlignTop},      {d.first_spacer, 1, 0, {}},
            {itemOf(d.target_radio), 1, 0, {}},                {itemOf(d.target_combo), 1, 1, {}},
            {itemOf(d.source_target_radio), 2, 0, {}},         {itemOf(d.source_target_combo), 2, 1, {}},
            {d.second_spacer, 3, 0, {}},                       {itemOf(d.ok_button), 3, 0, Qt::AlignBottom},
            {itemOf(d.cancel_button), 3, 1, Qt::AlignBottom},
        };
        // The loop looks only for the expected items, so the count is what reveals an extra one.
        QCOMPARE(d.main_layout->count(), expected.size());
        for (const Placed& p : expected) {
            const int index = d.main_layout->indexOf(p.item);
            QVERIFY(index >= 0);
            // Starting values that no placed item can have, so a position that was not filled in
            // fails the comparison.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            d.main_layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({p.row, p.column, 1, 1}));
            QCOMPARE(p.item->alignment(), p.alignment);
        }
        // A width of 0 with a fixed height of 50 gives row 1 a minimum height without widening the
        // column.
        QCOMPARE(d.first_spacer->sizeHint(), QSize(0, 50));
        QCOMPARE(d.first_spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<test::MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }

    // Qt Test calls this before every data row as well. The grid, the theme and the remembered
    // file and format are not put back here, so a test that depends on them sets them itself.
    void init() {
        f->prompts.calls.clear();
        // exceptionInsideAWriterIsReported() installs a hook that refers to its local variables.
        // It must be gone before another test shows a message.
        f->prompts.beforeMessage = nullptr;
        f->log.clear();
        w().styles.clear();
        // docxMetadata() tells from this file whether styles were saved, so one from an earlier
        // test would mislead it. The call removes a file but not a folder of that name.
        QFile::remove(QStringLiteral("settings/docx_styles.xml"));
        QDir(QStringLiteral("out")).removeRecursively();
        QDir().mkpath(QStringLiteral("out"));
    }

    // An unused answer means that the export asked fewer questions than the test expected, even if
    // the file came out right.
    void cleanup() { QVERIFY2(f->prompts.allAnswersUsed(), "an answer was left unused"); }

    // ------------------------------------------------------------------------------------------

    void targetCheck_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<int>>("itemless");  // rows whose target cell loses its item
        QTest::addColumn<bool>("passes");
        QTest::newRow("no rows") << Rows{} << QList<int>{} << false;
        QTest::newRow("empty and blank targets") << Rows{{"a", ""}, {"b", "   "}, {"c", "\t\r\n"}} << QList<int>{} << false;
        // Python's strip also takes the separators U+001C..U+001F and U+3000 as white space.
        QTest::newRow("separator and ideographic blanks") << Rows{{"a", "\x1f\x1c"}, {"b", "\u3000"}} << QList<int>{} << false;
        // A cell may have no item at all, which has to count as empty text.
        QTest::newRow("target cells without items") << Rows{{"a", "x"}, {"b", "y"}} << QList<int>{0, 1} << false;
        QTest::newRow("source text alone") << Rows{{"Hello", ""}, {"World", " "}} << QList<int>{} << false;
        QTest::newRow("one letter among empties") << Rows{{"a", ""}, {"b", "x"}, {"c", ""}} << QList<int>{} << true;
        // Only the target column decides, so a row without source text is enough to go on.
        QTest::newRow("target without source") << Rows{{"", "Olá"}} << QList<int>{} << true;
    }

    void targetCheck() {
        QFETCH(Rows, rows);
        QFETCH(QList<int>, itemless);
        QFETCH(bool, passes);
        seed(rows);
        // takeItem() hands the item over to the caller, so it has to be deleted here. The cell
        // then has no item.
        for (int r : itemless) delete w().table->takeItem(r, 1);
        exporter().save_as();
        if (!passes) {
            // The check comes before the dialog: without target text there is one warning, and no
            // dialog is run.
            QCOMPARE(boxes(), QStringList{box(QMessageBox::Warning, "Warning", "No target text found.")});
            QCOMPARE(f->prompts.count(FakePrompts::Kind::Exec), 0);
            return;
        }
        // Unscripted, the dialog is rejected.
        QCOMPARE(f->prompts.count(FakePrompts::Kind::Exec), 1);
        QCOMPARE(f->prompts.calls.first().title, QStringLiteral("Export Table"));
        QCOMPARE(f->prompts.calls.first().parent, static_cast<QWidget*>(&w()));
        QCOMPARE(boxes(), QStringList{box(QMessageBox::Warning, "Warning", "File export was cancelled.")});
    }

    void dialogIsReadable_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    void dialogIsReadable() {
        QFETCH(QString, theme);
        w().applyTheme(theme);
        seed(Rows{{"Hello", "Olá"}});
        // Runs in place of the dialog's exec(), inside save_as(). The button is clicked even after
        // a failed check, so the export ends in the normal way.
        f->prompts.answerExec([this](QDialog& dialog) {
            auto& d = static_cast<ExportDialog&>(dialog);
            inspectReadability(d);
            d.cancel_button->click();
            return d.result();
        });
        exporter().save_as();
        // Brings failures from the helper into this function, since a QVERIFY there returns from
        // the helper only.
        QVERIFY(!QTest::currentTestFailed());
    }

    void dialogLayoutAndGroups() {
        seed(Rows{{"Hello", "Olá"}});
        // An earlier export with the other group must not carry over into the next dialog.
        f->prompts.answerExec(choose(true, QStringLiteral("XLSX")));
        // An empty path plays the part of a cancelled save dialog.
        f->prompts.answerSaveFile(QString());
        f->prompts.answerExec([this](QDialog& dialog) {
            auto& d = static_cast<ExportDialog&>(dialog);
            inspectFreshDialog(d);
            // Left out after a failure, because the clicks start from the defaults that were just
            // checked.
            if (!QTest::currentTestFailed()) switchGroups(d);
            d.cancel_button->click();
            return d.result();
        });
        exporter().save_as();
        exporter().save_as();
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(f->prompts.count(FakePrompts::Kind::Exec), 2);
        // Cancelling at the path and cancelling in the dialog lead to the same warning, once for
        // each call.
        QCOMPARE(boxes(), QStringList(2, box(QMessageBox::Warning, "Warning", "File export was cancelled.")));
    }

    // ------------------------------------------------------------------------------------------

    void dispatch_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("logged");  // the writer's line before the path
        QTest::addColumn<QString>("part");    // where to look inside a package; empty: the file itself
        QTest::addColumn<QByteArray>("expected");
        // Turns UTF-8 literals into the column types. The expected text is a fragment that has to
        // occur in the output, not the whole of it.
        const auto row = [](const char* format, const char* filter, const char* path, const char* logged, const char* part,
                            const QString& expected) {
            QTest::newRow(format) << QString::fromUtf8(format) << QString::fromUtf8(filter) << QString::fromUtf8(path)
                                  << QString::fromUtf8(logged) << QString::fromUtf8(part) << expected.toUtf8();
        };
        // The log line says "no styles" because init() emptied the style map.
        row("DOCX", "Word Files (*.docx)", "out/table.docx", "DOCX file saved (no styles): ", "word/document.xml",
            "<w:t>Olá mundo</w:t>");
        row("HTML", "HTML Files (*.html)", "out/table.html", "HTML file saved: ", "", "<p>Olá mundo</p>\r\n<p>Guardar já</p>\r\n");
        // Only the file signature is looked for here; pdfPrompts() reads the document information.
        row("PDF", "PDF Files (*.pdf)", "out/table.pdf", "PDF file saved: ", "", "%PDF-");
        row("TXT", "Text Files (*.txt)", "out/notes.txt", "TXT file saved: ", "", "Olá mundo\r\nGuardar já\r\n");
        row("CSV", "CSV Files (*.csv)", "out/table.csv", "CSV file saved: ", "", "en,pt\r\nHello world,Olá mundo\r\n");
        row("JSON", "JSON Files (*.json)", "out/table.json", "JSON file saved: ", "", "\"target\": \"Olá mundo\"");
        // This format shares the suffix .txt with TXT, so the remembered format name is what tells
        // the two apart.
        row("Tab-Delimited Text", "Tab-Delimited Text Files (*.txt)", "out/table.txt", "Tab-Delimited Text file saved: ", "",
            "EN\tPT\r\nHello world\tOlá mundo\r\n");
        row("TMX", "TMX Files (*.tmx)", "out/table.tmx", "TMX file saved: ", "", "<tuv xml:lang=\"pt\">\r\n        <seg>Olá mundo</seg>");
        row("TBX", "TBX Files (*.tbx)", "out/table.tbx", "TBX file saved: ", "", "<term>Olá mundo</term>");
        row("XLIFF", "XLIFF Files (*.xlf)", "out/table.xlf", "XLIFF file saved: ", "", "<target>Olá mundo</target>");
        row("XLSX", "Excel Files (*.xlsx)", "out/table.xlsx", "XLSX file saved: ", "xl/sharedStrings.xml", "Olá mundo");
    }

    void dispatch() {
        QFETCH(QString, format);
        QFETCH(QString, filter);
        QFETCH(QString, path);
        QFETCH(QString, logged);
        QFETCH(QString, part);
        QFETCH(QByteArray, expected);
        // The texts carry both kinds of marks, numbered markers and corner brackets. The expected
        // fragments contain neither, so the cleaning is checked along with the choice of writer.
        seed(Rows{{"Hello <-1->world<-1->", "Olá <-1->mundo<-1->"}, {"˹Save˺ it", "˹Guardar˺ já"}});
        f->prompts.answerExec(choose(isBilingual(format), format));
        f->prompts.answerSaveFile(path, filter);
        exporter().save_as();

        const auto saves = [&] {
            QList<FakePrompts::Call> out;
            for (const auto& c : f->prompts.calls)
                if (c.kind == FakePrompts::Kind::SaveFile) out << c;
            return out;
        }();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0].title, QStringLiteral("Save File"));
        QCOMPARE(saves[0].text, filter);
        QCOMPARE(saves[0].parent, static_cast<QWidget*>(&w()));

        // The last message is taken because a DOCX export shows its metadata question before the
        // outcome.
        const auto& outcome = f->prompts.lastMessage();
        QCOMPARE(outcome.icon, QMessageBox::Information);
        QCOMPARE(outcome.title, QStringLiteral("Info"));
        QCOMPARE(outcome.text, QStringLiteral("File has been saved successfully: ") + path);
        QCOMPARE(exporter().current_file, path);
        QCOMPARE(exporter().current_format, format);
        QVERIFY(f->log.contains(LogLevel::Info, logged + path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // DOCX and XLSX are ZIP packages whose text can be searched only after unpacking a part.
        const QByteArray inspected = part.isEmpty() ? bytes : zipPart(bytes, part);
        QVERIFY2(inspected.contains(expected), inspected.left(2000).constData());
        QCOMPARE(filesIn(QStringLiteral("out")), QStringList{QFileInfo(path).fileName()});  // nothing else left behind
    }

    // The save dialog is given the chosen format's suffix: a name typed without one is written
    // with it, a name with its own suffix as typed.
    void suffixOfTheChosenFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // Paired with Export::formats() by position, so the order counts: the first txt is for
        // TXT, the second for tab-delimited text.
        const QStringList suffixes{"docx", "html", "pdf", "txt", "csv", "json", "txt", "tmx", "tbx", "xlf", "xlsx"};
        // Stops here when a format is added without a suffix, before the loop pairs names with the
        // wrong ones.
        QCOMPARE(Export::formats().size(), suffixes.size());
        for (int i = 0; i < suffixes.size(); ++i) {
            const QString name = Export::formats()[i].name;
            QTest::newRow(qPrintable(name)) << name << "out/walk" << "out/walk." + suffixes[i];
        }
        // Whatever follows the last dot counts as a suffix, so "out/walk.v2" does not become
        // "out/walk.v2.tmx".
        QTest::newRow("TMX, own suffix") << "TMX" << "out/walk.v2" << "out/walk.v2";
    }

    void suffixOfTheChosenFormat() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        seed(Rows{{"Hello", "Olá"}});
        f->prompts.answerExec(choose(isBilingual(format), format));
        f->prompts.answerSaveFile(typed);
        exporter().save_as();

        // The message and current_file name the path with the suffix added, not the one typed.
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("File has been saved successfully: ") + written);
        QCOMPARE(exporter().current_file, written);
        QCOMPARE(filesIn(QStringLiteral("out")), QStringList{QFileInfo(written).fileName()});
    }

    void cancelled_data() {
        QTest::addColumn<Handler>("dialog");
        QTest::addColumn<bool>("asksForPath");
        QTest::addColumn<QString>("filter");
        // The first two rows end in the export dialog, so no path is asked for. The others accept
        // the dialog and cancel afterwards.
        QTest::newRow("Cancel button") << Handler([](QDialog& d) {
            static_cast<ExportDialog&>(d).cancel_button->click();
            return d.result();
        }) << false << QString();
        QTest::newRow("dialog closed") << Handler([](QDialog& d) {
            d.reject();
            return d.result();
        }) << false << QString();
        QTest::newRow("save dialog cancelled, TMX") << choose(true, QStringLiteral("TMX")) << true << "TMX Files (*.tmx)";
        QTest::newRow("save dialog cancelled, tab-delimited")
            << choose(true, QStringLiteral("Tab-Delimited Text")) << true << "Tab-Delimited Text Files (*.txt)";
        QTest::newRow("save dialog cancelled, PDF") << choose(false, QStringLiteral("PDF")) << true << "PDF Files (*.pdf)";
    }

    void cancelled() {
        QFETCH(Handler, dialog);
        QFETCH(bool, asksForPath);
        QFETCH(QString, filter);
        seed(Rows{{"Hello", "Olá"}});
        // Values from an imagined earlier export: with empty ones, a cancelled export that cleared
        // them would go unnoticed.
        exporter().current_file = QStringLiteral("out/earlier.txt");
        exporter().current_format = QStringLiteral("TXT");
        f->prompts.answerExec(dialog);
        // Queued just for the rows that get this far, since cleanup() objects to an answer nobody
        // used.
        if (asksForPath) f->prompts.answerSaveFile(QString());
        exporter().save_as();
        QCOMPARE(f->prompts.count(FakePrompts::Kind::SaveFile), asksForPath ? 1 : 0);
        for (const auto& c : f->prompts.calls)
            if (c.kind == FakePrompts::Kind::SaveFile) QCOMPARE(c.text, filter);
        QCOMPARE(boxes(), QStringList{box(QMessageBox::Warning, "Warning", "File export was cancelled.")});
        // The PDF writer would ask for a title first, so no text prompt shows that it was not
        // started.
        QCOMPARE(f->prompts.count(FakePrompts::Kind::Text), 0);  // no writer asked anything
        QCOMPARE(exporter().current_file, QStringLiteral("out/earlier.txt"));
        QCOMPARE(exporter().current_format, QStringLiteral("TXT"));
        QCOMPARE(filesIn(QStringLiteral("out")), QStringList{});
    }

    // ------------------------------------------------------------------------------------------

    void docxMetadata_data() {
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<Texts>("typed");  // Author, Title, Subject, Keywords, Comments
        QTest::addColumn<QStringList>("core");
        // What the file holds when nothing is typed: a default author and a generated comment,
        // with the other three empty.
        const QStringList cancelled{"Tessaroven", "", "", "", "Generated by Tessaroven"};
        QTest::newRow("no, plain") << false << QMessageBox::No << Texts{} << cancelled;
        QTest::newRow("no, styled") << true << QMessageBox::No << Texts{} << cancelled;
        QTest::newRow("yes, all typed") << false << QMessageBox::Yes
                                        << Texts{QString("Ann"), QString("Report"), QString("Sales"), QString("q1, q2"), QString("Draft")}
                                        << QStringList{"Ann", "Report", "Sales", "q1, q2", "Draft"};
        QTest::newRow("yes, all cancelled, plain") << false << QMessageBox::Yes << Texts(5, std::nullopt) << cancelled;
        // Differs from the plain case: after Yes with everything cancelled, the styled export
        // leaves the comment empty, while the plain one keeps the generated text.
        QTest::newRow("yes, all cancelled, styled") << true << QMessageBox::Yes << Texts(5, std::nullopt)
                                                    << QStringList{"Tessaroven", "", "", "", ""};
        // A value of blanks only falls back to the default, as with the author here, but blanks
        // around real text are kept: "  Title " stays as typed.
        QTest::newRow("yes, blanks count as empty, padding kept")
            << false << QMessageBox::Yes << Texts{QString("   "), QString("  Title "), std::nullopt, QString("\t"), QString(" ")}
            << QStringList{"Tessaroven", "  Title ", "", "", "Generated by Tessaroven"};
        QTest::newRow("yes, styled, comments typed") << true << QMessageBox::Yes
                                                     << Texts{std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString("Note")}
                                                     << QStringList{"Tessaroven", "", "", "", "Note"};
    }

    void docxMetadata() {
        QFETCH(bool, styled);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(Texts, typed);
        QFETCH(QStringList, core);
        seed(Rows{{"Hello", "Olá"}});
        // A style map with an entry is enough to choose the styled export; the text "Olá" uses no
        // marker.
        if (styled) w().styles = exporter::StyleMap{{1, BOLD}};
        f->prompts.answerExec(choose(false, QStringLiteral("DOCX")));
        f->prompts.answerSaveFile(QStringLiteral("out/meta.docx"));
        f->prompts.answerMessage(answer);
        // Answers are used up in the order of the questions. The rows that answer No have none, as
        // no text prompt follows.
        for (const auto& t : typed) f->prompts.answerText(t);
        exporter().save_as();

        const QList<FakePrompts::Call> asked = f->prompts.messages();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].icon, QMessageBox::Question);
        QCOMPARE(asked[0].title, QStringLiteral("Question"));
        QCOMPARE(asked[0].text, QStringLiteral("Would you like to add metadata?"));
        QCOMPARE(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked[0].defaultButton, QMessageBox::No);
        QCOMPARE(asked[1].text, QStringLiteral("File has been saved successfully: out/meta.docx"));

        // Each prompt is noted as title, text and prefilled value, so the bar at the end stands
        // for an empty prefill.
        QStringList prompts;
        for (const auto& c : f->prompts.calls)
            if (c.kind == FakePrompts::Kind::Text) prompts << c.title + "|" + c.text + "|" + c.prefill;
        if (answer == QMessageBox::Yes)
            QCOMPARE(prompts, (QStringList{"Enter Author|Enter Author:|", "Enter Title|Enter Title:|",
                                           "Enter Subject|Enter Subject:|", "Enter Keywords|Enter Keywords:|",
                                           "Enter Comments|Enter Comments:|"}));
        else
            QCOMPARE(prompts, QStringList{});

        const QByteArray docx = f->workdir.readFile(QStringLiteral("out/meta.docx"));
        // The same order as the core column: the author is stored as dc:creator and the comments
        // as dc:description.
        QCOMPARE((QStringList{coreValue(docx, "dc:creator"), coreValue(docx, "dc:title"), coreValue(docx, "dc:subject"),
                              coreValue(docx, "cp:keywords"), coreValue(docx, "dc:description")}),
                 core);
        // The style file is written for a styled export alone, and init() has removed any older
        // one.
        QCOMPARE(QFile::exists(QStringLiteral("settings/docx_styles.xml")), styled);
    }

    void pdfPrompts_data() {
        QTest::addColumn<Texts>("typed");  // Title, Author, Subject
        QTest::addColumn<QStringList>("info");
        QTest::newRow("all cancelled") << Texts(3, std::nullopt) << QStringList{"", "", ""};
        // Blanks are kept here, even a value of nothing else, whereas the DOCX metadata treats
        // such a value as empty.
        QTest::newRow("typed as is") << Texts{QString(" My Title "), QString("Ann"), QString("   ")}
                                     << QStringList{" My Title ", "Ann", "   "};
        QTest::newRow("one cancelled") << Texts{QString("T"), std::nullopt, QString("S")} << QStringList{"T", "", "S"};
    }

    void pdfPrompts() {
        QFETCH(Texts, typed);
        QFETCH(QStringList, info);
        // The target contains characters that are special in markup, and they must not stop the
        // export.
        seed(Rows{{"Hello", "a < b & c"}});
        f->prompts.answerExec(choose(false, QStringLiteral("PDF")));
        f->prompts.answerSaveFile(QStringLiteral("out/prompts.pdf"));
        for (const auto& t : typed) f->prompts.answerText(t);
        exporter().save_as();

        QStringList asked;
        for (const auto& c : f->prompts.calls)
            if (c.kind == FakePrompts::Kind::Text) asked << c.title + "|" + c.text + "|" + c.prefill;
        // The PDF asks for the title before the author, the other way round from DOCX.
        QCOMPARE(asked, (QStringList{"Input|Enter Title:|", "Input|Enter Author:|", "Input|Enter Subject:|"}));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("File has been saved successfully: out/prompts.pdf"));
        const QMap<QString, QString> written = pdfInfo(f->workdir.readFile(QStringLiteral("out/prompts.pdf")));
        // The map sorts its keys. The list is the same for cancelled prompts, so a cancelled value
        // is written as an empty entry and not left out.
        QCOMPARE(written.keys(), (QStringList{"/Author", "/Creator", "/Producer", "/Subject", "/Title"}));
        QCOMPARE((QStringList{written["/Title"], written["/Author"], written["/Subject"]}), info);
        QCOMPARE(written["/Creator"], QStringLiteral("Tessaroven"));
    }

    // Characters that no installed face has print as boxes; the saved file is reported with them.
    void pdfNamesUnprintableCharacters() {
        // U+0378 stands in both rows but is reported once. Of the two emoji characters just the
        // second, U+1F3FD, is named, so the note lists single characters and not whole sequences.
        seed(Rows{{"Hello", QStringLiteral("Greek \u0378 gap")}, {"Hi", QStringLiteral("\U0001F44D\U0001F3FD \u0378")}});
        f->prompts.answerExec(choose(false, QStringLiteral("PDF")));
        f->prompts.answerSaveFile(QStringLiteral("out/boxes.pdf"));
        // Answers for title, author and subject.
        for (int i = 0; i < 3; ++i) f->prompts.answerText(QString());
        exporter().save_as();

        const auto& outcome = f->prompts.lastMessage();
        QCOMPARE(outcome.icon, QMessageBox::Information);
        QCOMPARE(outcome.text, QStringLiteral("File has been saved successfully: out/boxes.pdf\n\nNo installed font can print "
                                              "these characters; they show as boxes: U+0378, U+1F3FD."));
        QVERIFY(f->workdir.readFile(QStringLiteral("out/boxes.pdf")).startsWith("%PDF-"));

        // The next export starts without the note.
        f->prompts.answerExec(choose(false, QStringLiteral("TXT")));
        f->prompts.answerSaveFile(QStringLiteral("out/plain.txt"));
        exporter().save_as();
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("File has been saved successfully: out/plain.txt"));
    }

    void styleMapFileWrittenAndReadBack() {
        const exporter::StyleMap styles{{1, BOLD}, {2, ITALIC_FONT}};
        w().styles = styles;
        // This copy shares its data with the window's map until that map is replaced or changed,
        // which isSharedWith() makes use of below.
        const exporter::StyleMap before = w().styles;
        seed(Rows{{"Hi", "Olá <-1->mundo<-1-> e <-2->mais<-2->"}, {"Plain", "simples"}});
        f->prompts.answerExec(choose(false, QStringLiteral("DOCX")));
        f->prompts.answerSaveFile(QStringLiteral("out/styled.docx"));
        exporter().save_as();

        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("File has been saved successfully: out/styled.docx"));
        const auto written = exporter::styleMapBytes(styles);
        QVERIFY(written.ok());
        QCOMPARE(f->workdir.readFile(QStringLiteral("settings/docx_styles.xml")), *written);
        // The style's XML is stored as escaped text within the element, not as nested elements.
        QVERIFY(written->startsWith("<Styles>\n  <Style id=\"1\">&lt;w:rPr"));
        QVERIFY(written->contains("&#220;ber &amp;amp; Co"));  // ASCII only; the value's own entity escaped once more
        // The map the window keeps now is the one read back from the file.
        QCOMPARE(w().styles, styles);
        // Equal content alone would not show that the map was read back; that it no longer shares
        // data with the old copy does.
        QVERIFY(!w().styles.isSharedWith(before));
        // The filter leaves out other log lines. The order is part of the check: the map is saved
        // and read back before the document is reported as saved.
        QCOMPARE(f->log.messages(LogLevel::Info)
                     .filter(QRegularExpression(QStringLiteral("^(Saving styles|Styles|Loading styles|DOCX)"))),
                 (QStringList{"Saving styles to: settings/docx_styles.xml", "Styles saved successfully.",
                              "Loading styles from: settings/docx_styles.xml", "Styles loaded successfully.",
                              "DOCX file saved (with styles): out/styled.docx"}));

        const auto paragraphs = test::docxParagraphs(zipPart(f->workdir.readFile(QStringLiteral("out/styled.docx")),
                                                            QStringLiteral("word/document.xml")));
        QCOMPARE(paragraphs.size(), 2);
        // A span is noted as text, a bar and its formatting: marker 1 leads to bold and marker 2
        // to italic, and the text between them stays plain.
        QCOMPARE(test::formattedSpans(paragraphs[0]), (QStringList{"Olá |", "mundo|b", " e |", "mais|i"}));
        QCOMPARE(test::formattedSpans(paragraphs[1]), QStringList{"simples|"});
    }

    void openEditorIsCommitted_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected");
        // TXT reads the working database, CSV and TMX the grid: both must see the typed text.
        QTest::newRow("TXT") << "TXT" << "out/typed.txt" << QByteArray("\r\nOlá, mundo\r\n");
        // "Olá, mundo" contains a comma, so the CSV field is quoted.
        QTest::newRow("CSV") << "CSV" << "out/typed.csv" << QByteArray("World,\"Olá, mundo\"\r\n");
        QTest::newRow("TMX") << "TMX" << "out/typed.tmx" << QByteArray("<seg>Olá, mundo</seg>");
    }

    void openEditorIsCommitted() {
        QFETCH(QString, format);
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        // No committed target at all: only the open editor holds one, and the check must see it.
        seed(Rows{{"Hello", ""}, {"World", ""}});
        w().show_translation_page();
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QTableWidgetItem* cell = w().table->item(1, 1);
        w().table->setCurrentItem(cell);
        w().table->editItem(cell);
        // The open editor is the cell's index widget. Without this check a null pointer would be
        // used on the next line.
        auto* editor = qobject_cast<QTextEdit*>(w().table->indexWidget(w().table->model()->index(1, 1)));
        QVERIFY(editor);
        editor->setPlainText(QStringLiteral("Olá, mundo"));
        // Makes sure that the typed text is still in the editor alone; otherwise the test would
        // prove nothing about committing it.
        QCOMPARE(cell->text(), QString());  // not committed yet

        f->prompts.answerExec(choose(isBilingual(format), format));
        f->prompts.answerSaveFile(path);
        exporter().save_as();
        // The window is shared, so it is hidden again before any check can end the test early.
        w().hide();

        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("File has been saved successfully: ") + path);
        QCOMPARE(w().table->item(1, 1)->text(), QStringLiteral("Olá, mundo"));
        QCOMPARE(test::mirrorMismatch(w()), QString());
        const QByteArray bytes = f->workdir.readFile(path);
        QVERIFY2(bytes.contains(expected), bytes.constData());
    }

    // ------------------------------------------------------------------------------------------

    void folderAsTarget_data() {
        QTest::addColumn<QString>("format");
        // Takes the names from the exporter's own list, so a new format is covered without a
        // change here.
        for (const Export::Format& format : Export::formats()) QTest::newRow(qPrintable(format.name)) << format.name;
    }

    void folderAsTarget() {
        QFETCH(QString, format);
        seed(Rows{{"Hello", "Olá"}});
        // The file inside shows whether a writer emptied or replaced the folder.
        f->workdir.writeFile(QStringLiteral("out/folder/keep.txt"), "kept");
        f->prompts.answerExec(choose(isBilingual(format), format));
        // No suffix is added to this name, unlike "out/walk" in suffixOfTheChosenFormat():
        // current_file below is still "out/folder".
        f->prompts.answerSaveFile(QStringLiteral("out/folder"));
        exporter().save_as();

        const auto& outcome = f->prompts.lastMessage();
        QCOMPARE(outcome.icon, QMessageBox::Critical);
        QCOMPARE(outcome.title, QStringLiteral("Error"));
        QVERIFY2(outcome.text.startsWith(QStringLiteral("Failed to save the file: ")), qPrintable(outcome.text));
        // Asks for more than three characters after the fixed beginning, so that a reason is given
        // and not just the prefix.
        QVERIFY2(outcome.text.size() > QStringLiteral("Failed to save the file: ").size() + 3, qPrintable(outcome.text));
        QVERIFY(QFileInfo(QStringLiteral("out/folder")).isDir());
        QCOMPARE(filesIn(QStringLiteral("out/folder")), QStringList{"keep.txt"});
        QCOMPARE(f->workdir.readFile(QStringLiteral("out/folder/keep.txt")), QByteArray("kept"));
        QCOMPARE(filesIn(QStringLiteral("out")), QStringList{"folder"});
        // The export reached the writer, so the choice is remembered even though it failed.
        QCOMPARE(exporter().current_file, QStringLiteral("out/folder"));
        QCOMPARE(exporter().current_format, format);
        QVERIFY(!f->log.containsPrefix(LogLevel::Info, format + QStringLiteral(" file saved")));
    }

    void failureKeepsExistingFile_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Texts>("typed");  // DOCX metadata answers after Yes
        QTest::addColumn<QString>("reason");  // part of the error text
        const QString control = QStringLiteral("bell \u0007 here");
        QTest::newRow("TMX, control character") << "TMX" << control << Texts{} << "U+0007";
        QTest::newRow("TBX, control character") << "TBX" << control << Texts{} << "U+0007";
        QTest::newRow("XLIFF, control character") << "XLIFF" << control << Texts{} << "U+0007";
        QTest::newRow("DOCX, control character") << "DOCX" << control << Texts{} << "U+0007";
        // The answers go author, title, subject, keywords, comments, so the second one is the
        // title. Its 256 characters are one more than the 255 named in the error.
        QTest::newRow("DOCX, title too long") << "DOCX" << "fine" << Texts{std::nullopt, QString(256, 'x'), std::nullopt,
                                                                           std::nullopt, std::nullopt}
                                              << "255";
        // Half of a surrogate pair cannot be encoded, and the error names it by its code.
        QTest::newRow("JSON, broken character") << "JSON" << QString("half ") + QChar(0xD800) << Texts{} << "U+D800";
        QTest::newRow("CSV, broken character") << "CSV" << QString("half ") + QChar(0xD800) << Texts{} << "U+D800";
        // One character over the limit of 32,767 for a worksheet cell.
        QTest::newRow("XLSX, text too long for a cell") << "XLSX" << QString(32768, 'a') << Texts{} << "32768";
    }

    void failureKeepsExistingFile() {
        QFETCH(QString, format);
        QFETCH(QString, target);
        QFETCH(Texts, typed);
        QFETCH(QString, reason);
        seed(Rows{{"Hello", "Olá"}, {"Second", "x"}});
        // The bad text stands in the second row, after one that can be written, so a writer may
        // fail with part of its output already made.
        w().table->item(1, 1)->setText(target);
        f->workdir.writeFile(QStringLiteral("out/existing.old"), "earlier export");
        f->prompts.answerExec(choose(isBilingual(format), format));
        // The name has a suffix of its own, so none is added and the export aims at exactly the
        // existing file.
        f->prompts.answerSaveFile(QStringLiteral("out/existing.old"));
        // Only the row with typed answers scripts the metadata question; a writer that never asks
        // it would leave the answer unused.
        if (!typed.isEmpty()) f->prompts.answerMessage(QMessageBox::Yes);
        for (const auto& t : typed) f->prompts.answerText(t);
        exporter().save_as();

        const auto& outcome = f->prompts.lastMessage();
        QCOMPARE(outcome.icon, QMessageBox::Critical);
        QVERIFY2(outcome.text.startsWith(QStringLiteral("Failed to save the file: ")), qPrintable(outcome.text));
        QVERIFY2(outcome.text.contains(reason), qPrintable(outcome.text));
        QCOMPARE(f->workdir.readFile(QStringLiteral("out/existing.old")), QByteArray("earlier export"));
        // A half-written temporary file would show up in this list.
        QCOMPARE(filesIn(QStringLiteral("out")), QStringList{"existing.old"});
        if (format == u"DOCX")
            QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("Error saving DOCX file: ")));
    }

    void styleMapFileFailureFailsTheExport() {
        w().styles = exporter::StyleMap{{1, BOLD}};
        // Opening a folder for writing fails, so the style map cannot be saved.
        QDir().mkpath(QStringLiteral("settings/docx_styles.xml"));  // a folder where the file goes
        seed(Rows{{"Hello", "<-1->Olá<-1->"}});
        f->workdir.writeFile(QStringLiteral("out/styled.docx"), "earlier export");
        f->prompts.answerExec(choose(false, QStringLiteral("DOCX")));
        f->prompts.answerSaveFile(QStringLiteral("out/styled.docx"));
        exporter().save_as();
        // Done before the checks, as a failed one returns at once, and init() cannot remove a
        // folder here for the tests that follow.
        QDir(QStringLiteral("settings/docx_styles.xml")).removeRecursively();

        // The single message is the error: the styles are saved before the question is asked, so
        // their failure ends the export first.
        QCOMPARE(f->prompts.messages().size(), 1);  // no metadata question after the failure
        QVERIFY(f->prompts.lastMessage().text.startsWith(QStringLiteral("Failed to save the file: ")));
        QVERIFY(f->log.containsPrefix(LogLevel::Error, QStringLiteral("Error saving DOCX file: ")));
        QVERIFY(!f->log.contains(LogLevel::Info, QStringLiteral("Styles saved successfully.")));
        QCOMPARE(f->workdir.readFile(QStringLiteral("out/styled.docx")), QByteArray("earlier export"));
        // The map is replaced only after a successful save and reading back, so the window still
        // has its styles.
        QCOMPARE(w().styles, (exporter::StyleMap{{1, BOLD}}));
    }

    void exceptionInsideAWriterIsReported() {
        seed(Rows{{"Hello", "Olá"}});
        f->workdir.writeFile(QStringLiteral("out/thrown.docx"), "earlier export");
        bool thrown = false;
        // Runs before each message is shown. The title and the flag limit the exception to the
        // metadata question, so the error box that reports it can appear.
        f->prompts.beforeMessage = [&](const prompts::Message& m) {
            if (thrown || m.title != u"Question") return;
            thrown = true;
            throw std::runtime_error("the question could not be shown");
        };
        f->prompts.answerExec(choose(false, QStringLiteral("DOCX")));
        f->prompts.answerSaveFile(QStringLiteral("out/thrown.docx"));
        exporter().save_as();  // must return normally
        QVERIFY(thrown);
        // The question is not in the list because the hook threw before it was recorded. The text
        // of the exception follows the usual beginning.
        QCOMPARE(boxes(), QStringList{box(QMessageBox::Critical, "Error",
                                          "Failed to save the file: the question could not be shown")});
        QCOMPARE(f->workdir.readFile(QStringLiteral("out/thrown.docx")), QByteArray("earlier export"));
    }
};

// Widgets are created here, so this needs the main function with a full application, unlike the
// tests of the writers alone.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
