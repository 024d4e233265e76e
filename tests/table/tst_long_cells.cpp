// Very long segments in the translation grid, walked as the translator meets them: a document of
// one long line opened, the cell editor opened on it, the line pasted into the target and
// committed, then search, replace, export and statistics. The grid shows such a cell only up to a
// mark; everything the translator reads or writes through the program keeps the whole text.
#include "export/export.h"
#include "importers/open_source_file.h"
#include "mainwindow/main_window.h"
#include "stats/stats.h"
#include "stats/stats_page.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/auto_completer.h"
#include "table/cell_delegate.h"
#include "table/cell_text_layout.h"
#include "table/core/cell_display.h"
#include "table/highlighter.h"
#include "table/row_header.h"
#include "table/search_dialog.h"
#include "table/table_mirror.h"
#include "table/translation_table.h"

#include <QChart>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace tess;
using test::TextRow;
using Handler = std::function<int(QDialog&)>;

namespace {

const QString kEmoji = QStringLiteral("\U0001F600");
constexpr int kMiB = 1024 * 1024;

QString words(qsizetype size) {
    static const QStringList pool{"the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs "};
    QString out;
    out.reserve(size + 8);
    for (int i = 0; out.size() < size; i = (i + 3) % pool.size()) out += pool[i];
    out.truncate(size);
    return out;
}

Handler fill(const QStringList& texts) {
    return [texts](QDialog& d) {
        const auto edits = d.findChildren<QLineEdit*>();
        for (int i = 0; i < texts.size() && i < edits.size(); ++i) edits[i]->setText(texts[i]);
        return int(QDialog::Accepted);
    };
}

Handler click(const QString& text) {
    return [text](QDialog& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text) {
                b->click();
                return d.result();
            }
        return int(QDialog::Rejected);
    };
}

Handler exportTxt() {
    return [](QDialog& dialog) {
        auto* d = qobject_cast<ExportDialog*>(&dialog);
        if (!d) return int(QDialog::Rejected);
        d->target_radio->click();
        d->target_combo->setCurrentIndex(d->target_combo->findText(QStringLiteral("TXT")));
        d->ok_button->click();
        return d->result();
    };
}

QString chartLabel(QChart* chart, const QString& prefix) {
    if (chart->series().size() != 1) return QString();
    if (auto* series = qobject_cast<QPieSeries*>(chart->series().first()))
        for (QPieSlice* s : series->slices())
            if (s->label().startsWith(prefix)) return s->label();
    return QString();
}

// What the delegate paints for a cell of `text` in a cell of `size`.
QImage painted(QAbstractItemDelegate* delegate, const QModelIndex& index, const QSize& size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    QPainter p(&img);
    delegate->paint(&p, option, index);
    return img;
}

}  // namespace

class TestLongCells : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    QTableWidget* grid() { return w().table; }

    // The editor of a cell, opened anew: one left open is closed first.
    AutoCompleter* openEditor(int row, int column) {
        if (auto* open = qobject_cast<AutoCompleter*>(QApplication::focusWidget())) {
            QPointer<AutoCompleter> closing(open);
            QTest::keyClick(open, Qt::Key_Escape);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (closing) return nullptr;
        }
        w().activateWindow();  // the progress dialog had the focus
        if (!QTest::qWaitForWindowActive(&w())) return nullptr;
        grid()->setCurrentCell(row, column);
        grid()->edit(grid()->model()->index(row, column));  // a cell without an item too
        QCoreApplication::processEvents();
        auto* editor = qobject_cast<AutoCompleter*>(QApplication::focusWidget());
        return editor && editor->isVisible() ? editor : nullptr;
    }

    void openDocument(const QString& line) {
        f->workdir.writeFile(QStringLiteral("long.txt"), line.toUtf8() + '\n');
        f->prompts.answerMessage(QMessageBox::Yes);  // clear the table
        f->prompts.answerOpenFile(f->workdir.filePath(QStringLiteral("long.txt")));
        f->prompts.answerMessage(QMessageBox::Yes);  // replace the codes
        f->prompts.answerText(QStringLiteral("en"));
        f->prompts.answerText(QStringLiteral("de"));
        f->prompts.answerExec([](QDialog& d) { return d.exec(); });
        w().open_source_file->open_source_file();
    }

private Q_SLOTS:
    void initTestCase() {
        f = std::make_unique<test::MainWindowFixture>();
        w().resize(1080, 680);
        w().show();
        w().show_translation_page();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }
    void cleanupTestCase() { f.reset(); }
    void init() { test::seedTable(w(), QList<TextRow>{{QStringLiteral("old"), QStringLiteral("alt")}}); }

    void longSegmentsAreShownCutAndKeptWhole_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("1 MiB without a break") << QString(kMiB, u'x') + QStringLiteral("tail");
        QTest::newRow("1 MiB of words") << words(kMiB) + QStringLiteral(" tail");
        QTest::newRow("a pair where the cut falls")
            << QString(table::kCellShownCharacters - 1, u'x') + kEmoji + QString(kMiB, u'y') + QStringLiteral("tail");
    }

    void longSegmentsAreShownCutAndKeptWhole() {
        QFETCH(QString, line);
        const int rewrites = w().mirror->core().fullRewrites();
        openDocument(line);
        QCOMPARE(test::storedRows(), (QList<TextRow>{{line, QString()}}));
        QCOMPARE(test::mirrorMismatch(w()), QString());
        QCOMPARE(w().mirror->core().fullRewrites(), rewrites);  // the line just read is not written back
        auto* rows = qobject_cast<RowHeader*>(grid()->verticalHeader());
        QVERIFY(rows);
        rows->measureAll();
        QCoreApplication::processEvents();

        // The cell is measured and painted as its start and the mark, never a broken pair.
        const QString shown = table::cellShownText(line);
        QVERIFY(shown.size() < 2 * table::kCellShownCharacters);
        QVERIFY(shown.endsWith(QChar(table::kCellCutMark)));
        QVERIFY(line.startsWith(shown.chopped(1)));
        QVERIFY(!shown.at(shown.size() - 2).isHighSurrogate());
        QTableWidget same(1, 1);
        same.setItem(0, 0, new QTableWidgetItem(shown));
        QAbstractItemDelegate* cells = grid()->itemDelegateForColumn(0);
        const QSize size(grid()->columnWidth(0), grid()->rowHeight(0));
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        QCOMPARE(cells->sizeHint(option, grid()->model()->index(0, 0)), cells->sizeHint(option, same.model()->index(0, 0)));
        QCOMPARE(painted(cells, grid()->model()->index(0, 0), size), painted(cells, same.model()->index(0, 0), size));

        // The editor holds the whole text; a paste of the whole line into the target is kept whole.
        AutoCompleter* editor = openEditor(0, 0);
        QVERIFY(editor);
        QCOMPARE(editor->cellText(), line);
        QCOMPARE(editor->toPlainText(), line);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::clipboard()->setText(line);
        editor = openEditor(0, 1);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_A, Qt::NoModifier);
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        const QString target = line + u'a';
        QCOMPARE(grid()->item(0, 1)->text(), target);
        QCOMPARE(test::storedRows(), (QList<TextRow>{{line, target}}));

        // Search finds, and replace reaches, what lies beyond the cut.
        int hits = -1;
        f->prompts.answerExec(fill({QStringLiteral("taila")}));
        f->prompts.answerExec(click(QStringLiteral("Both")));
        f->prompts.answerExec([&](QDialog& d) {
            hits = int(static_cast<SearchDialog&>(d).matched_items().size());
            d.close();
            return d.result();
        });
        w().translation_table->search_text();
        QCOMPARE(hits, 1);
        f->prompts.answerExec(fill({QStringLiteral("taila"), QStringLiteral("Ende")}));
        f->prompts.answerExec(click(QStringLiteral("Target")));
        w().translation_table->replace_text();
        const QString replaced = line.chopped(4) + QStringLiteral("Ende");
        QCOMPARE(test::storedRows(), (QList<TextRow>{{line, replaced}}));

        // The export and the statistics read the whole text.
        f->prompts.answerExec(exportTxt());
        f->prompts.answerSaveFile(QStringLiteral("long-export.txt"));
        w().export_->save_as();
        QCOMPARE(QString::fromUtf8(f->workdir.readFile(QStringLiteral("long-export.txt"))).trimmed(), replaced);
        // A table of megabytes is counted on the statistics thread: its figures come through the
        // event loop.
        w().stats_page->stats->update_stats();
        QTRY_COMPARE(chartLabel(w().stats_page->target_chart, QStringLiteral("Characters")),
                     QStringLiteral("Characters (%1)").arg(replaced.toUcs4().size()));
    }

    // A long text in the cell editor is laid out whole on every step, and once per step only: not
    // again at widths the editor passes through while it opens, nor once more for the cursor.
    void editorLaysALongTextOutOncePerStep_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("1 MiB without a break") << QString(kMiB, u'x');
        QTest::newRow("words") << words(CellTextLayout::kLongDocument + 1000);
        QTest::newRow("tags and terms") << QStringLiteral("<1-> \u02F9Begriff\u02FA <-1> ").repeated(8000);
        QTest::newRow("several lines") << (words(40000) + u'\n').repeated(4);
    }

    void editorLaysALongTextOutOncePerStep() {
        QFETCH(QString, text);
        test::seedTable(w(), QList<TextRow>{{QStringLiteral("source"), text}});
        AutoCompleter* editor = openEditor(0, 1);
        QVERIFY(editor);
        auto* layout = qobject_cast<CellTextLayout*>(editor->document()->documentLayout());
        QVERIFY(layout);
        QTest::qWait(50);
        QCOMPARE(layout->longLayoutsDone(), 1);
        QCOMPARE(editor->toPlainText(), text);
        QVERIFY(editor->verticalScrollBar()->isVisible());
        QCOMPARE(editor->verticalScrollBar()->maximum(),
                 qRound(editor->document()->size().height()) - editor->viewport()->height());

        // To the end, and one character typed there: the cursor stays in sight and the text whole.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_A);
        QTest::qWait(50);
        QCOMPARE(layout->longLayoutsDone(), 2);
        QCOMPARE(editor->textCursor().position(), text.size() + 1);
        QVERIFY(editor->viewport()->rect().intersects(editor->cursorRect()));
        // Home goes to the start of the last line as laid out, not to the start of its paragraph.
        const QTextBlock last = editor->document()->lastBlock();
        const QTextLine lastLine = last.layout()->lineAt(last.layout()->lineCount() - 1);
        QVERIFY(last.layout()->lineCount() > 1 || last.length() < 1000);
        QTest::keyClick(editor, Qt::Key_Home);
        QCOMPARE(editor->textCursor().position(), last.position() + lastLine.textStart());
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(test::storedRows(), (QList<TextRow>{{QStringLiteral("source"), text + u'a'}}));
    }

    // The editor of a long text goes back to the ordinary way once the text is short again.
    void editorOfATextMadeShortIsOrdinaryAgain() {
        test::seedTable(w(), QList<TextRow>{{QStringLiteral("source"), QString(CellTextLayout::kLongDocument + 10, u'x')}});
        AutoCompleter* editor = openEditor(0, 1);
        QVERIFY(editor);
        QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(editor->document()->defaultFont().styleStrategy() & QFont::PreferNoShaping);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(QStringLiteral("\u02F9kurz\u02FA"));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(!(editor->document()->defaultFont().styleStrategy() & QFont::PreferNoShaping));
        auto* colours = editor->document()->findChild<Highlighter*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(colours);
        QCOMPARE(colours->document(), editor->document());
        QTRY_VERIFY(!editor->document()->firstBlock().layout()->formats().isEmpty());
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(test::storedRows(), (QList<TextRow>{{QStringLiteral("source"), QStringLiteral("\u02F9kurz\u02FA")}}));
    }
};

QTEST_MAIN(TestLongCells)
#include "tst_long_cells.moc"
