// The window at its smallest size (800x600), in both themes, with long project names: every page
// shows without a horizontal scroll bar, every project row's buttons can be reached where they
// are drawn, and a label too narrow for its text shows the whole text in its tool tip while the
// text itself (which archive export compares with an ID) stays whole. The project task is walked
// there end to end, every button clicked where it is drawn.

#include "mainwindow/main_window.h"
#include "platform/sqlite.h"
#include "projects/core/project_archive.h"
#include "projects/core/project_details.h"
#include "projects/core/project_store.h"
#include "projects/create_project.h"
#include "projects/project_management.h"
#include "settings_page/settings.h"
#include "support/main_window_fixture.h"
#include "support/project_helpers.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QtTest>
#include <algorithm>

using namespace tess;

namespace {

struct Listed {
    QString name;
    QString client;
    bool withTable = true;  // false: no table `data`, so the row has neither bar nor buttons
};

// Names and clients at the 40-character limit: the widest Latin letters, plain words, letters
// outside ASCII, and text that a tool tip would take for markup.
QList<Listed> longProjects() {
    return {{QString(40, u'W'), QString(40, u'M')},
            {QStringLiteral("Annual report translation for the board"),
             QStringLiteral("Globex Corporation International Ltd.")},
            {QStringLiteral("Übersetzung des Jahresberichts 2025 – Teil"),
             QStringLiteral("Müller & Söhne Verlagsgesellschaft mbH")},
            {QStringLiteral("<b>Quarterly</b> figures & notes, 2nd half"), QStringLiteral("<i>Initech</i>")},
            {QStringLiteral("Short"), QStringLiteral("ACME")},
            {QStringLiteral("Without a table of segments in its store"), QStringLiteral("Nobody"), false}};
}

// The folder is named apart from the project, as after an archive import: names that cannot be
// folder names, and the same name twice, are listed too.
QString makeProject(const Listed& p, int number, const QString& store = projects::storeFolder()) {
    projects::ProjectDetails details{QStringLiteral("p%1").arg(number), p.client, QStringLiteral("2025-05-31"),
                                     QStringLiteral("2025-06-30"), QStringLiteral("en"), QStringLiteral("de")};
    auto folder = projects::createProject(store, details);
    if (!folder) qFatal("%s", qPrintable(folder.errorMessage()));
    details.project_name = p.name;
    if (!projects::writeDetailsFile(projects::detailsPathOf(*folder), details)) qFatal("cannot write the details");
    auto c = sql::Connection::open(projects::databasePathOf(*folder));
    const QString statement = p.withTable ? QStringLiteral("INSERT INTO data (source, target) VALUES ('a', 'b')")
                                          : QStringLiteral("DROP TABLE data");
    if (!c || !c->execute(statement)) qFatal("cannot prepare the project database");
    return *folder;
}

// Lets the layouts and scroll areas settle as they do before the user sees the page.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The tool tip as the user reads it.
QString shownTip(const QWidget* w) {
    const QString tip = w->toolTip();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

QList<QAction*> navigation(MainWindow& w) {
    return {w.home_page_action,     w.pm_page_action,          w.translation_page_action, w.stats_page_action,
            w.termbase_page_action, w.preview_page_action,     w.aligner_page_action,     w.nmt_page_action,
            w.grammar_checker_page_action, w.pdf_reader_page_action, w.settings_page_action};
}

QStringList inReadingOrder(QList<QPushButton*> buttons) {
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList texts;
    for (QPushButton* b : buttons) texts << b->text();
    return texts;
}

}  // namespace

class TestSmallWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MainWindowFixture> f;
    MainWindow& w() { return f->window(); }
    ProjectManagement& pm() { return *f->window().pm; }

    int m_copies = 0;   // rounds of longProjects() listed
    int m_created = 0;    // projects created or imported through the page, each with a row of buttons
    QStringList m_texts;  // the names and clients those projects were given

    // A click where the widget is drawn, as the pointer gives it: whatever lies on top gets it.
    void clickWhereShown(QWidget* target) {
        QVERIFY(target);
        QWidget* hit = w().childAt(target->mapTo(&w(), target->rect().center()));
        QCOMPARE(hit, target);
        QTest::mouseClick(hit, Qt::LeftButton);
        settle();
    }

    // Scrolled down to the row, never sideways.
    void clickRowButton(const QString& project, const QString& text) {
        QPushButton* b = test::rowButton(&pm(), project, text);
        QVERIFY2(b, qPrintable(project + QStringLiteral(": no ") + text));
        pm().scroll_area->ensureWidgetVisible(b);
        pm().scroll_area->horizontalScrollBar()->setValue(0);
        settle();
        clickWhereShown(b);
    }

    void createThroughTheDialog(const QString& name, const QString& client) {
        f->prompts.answerExec([name, client](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            dialog.project_name->setText(name);
            dialog.client_name->setText(client);
            dialog.source_lang->setText(QStringLiteral("en"));
            dialog.target_lang->setText(QStringLiteral("de"));
            dialog.button->click();
            return dialog.result();
        });
        clickWhereShown(pm().create_project_button);
        m_texts << name << client;
    }

    // An archive of a project of that name, made elsewhere, through Import Project.
    void importThroughTheButton(const QString& name, const QString& client) {
        const int number = int(m_texts.size());
        const QString scratch = f->workdir.filePath(QStringLiteral("elsewhere/%1").arg(number));
        QDir().mkpath(scratch);
        const QString archive = f->workdir.filePath(QStringLiteral("elsewhere/import%1.zip").arg(number));
        QVERIFY(projects::writeProjectArchive(makeProject({name, client}, number, scratch), archive).ok());
        f->prompts.answerOpenFile(archive);
        f->prompts.answerExec(test::FakePrompts::runReally());
        f->prompts.answerExec(test::FakePrompts::runReally());
        clickWhereShown(pm().import_project_button);
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project imported successfully."));
        m_texts << name << client;
    }

    // The window at 800x600 in that theme, with `copies` rounds of the long projects listed.
    void open(const QString& theme, int copies) {
        m_copies = copies;
        const QString settings = QStringLiteral(
            "{\"show_license\": false, \"theme\": \"%1\", \"window_size\": {\"width\": 800, \"height\": 600}}");
        m_created = 0;
        m_texts.clear();
        f = std::make_unique<test::MainWindowFixture>(settings.arg(theme).toUtf8());
        QDir().mkpath(projects::storeFolder());
        int number = 0;
        for (int i = 0; i < copies; ++i)
            for (const Listed& p : longProjects()) makeProject(p, ++number);
        pm().load_projects();
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QCOMPARE(w().size(), QSize(800, 600));
        QCOMPARE(w().current_theme, theme);
        w().pm_page_action->trigger();
        settle();
    }

    static void addRows() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("copies");
        for (const char* theme : {"dark", "light"}) {
            QTest::addRow("%s, one screen of projects", theme) << QString::fromLatin1(theme) << 1;
            // The list scrolls: its vertical scroll bar takes width from the rows.
            QTest::addRow("%s, a list that scrolls", theme) << QString::fromLatin1(theme) << 4;
        }
    }

    // Every row's buttons are whole, in their order, inside the list's viewport, and the widget
    // a click at a button's centre reaches is that button.
    void checkRowButtons() {
        QWidget* viewport = pm().scroll_area->viewport();
        QGridLayout* grid = pm().project_grid_layout;
        int rowsWithButtons = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QLayoutItem* item = grid->itemAtPosition(r, 7);
            if (!item || !item->widget()) continue;
            ++rowsWithButtons;
            QWidget* strip = item->widget();
            // Scrolled down to the row, never sideways: where a user finds it without the side bar.
            pm().scroll_area->ensureWidgetVisible(strip);
            pm().scroll_area->horizontalScrollBar()->setValue(0);
            settle();
            const QList<QPushButton*> buttons = strip->findChildren<QPushButton*>();
            QCOMPARE(inReadingOrder(buttons), (QStringList{"Load", "Save", "Autosave", "Close", "Edit", "Delete"}));
            for (QPushButton* b : buttons) {
                const QString where = QStringLiteral("row %1, %2").arg(r).arg(b->text());
                QVERIFY2(b->isVisible(), qPrintable(where));
                QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(where + QStringLiteral(": squeezed")));
                const QRect inViewport(b->mapTo(viewport, QPoint(0, 0)), b->size());
                QVERIFY2(viewport->rect().contains(inViewport),
                         qPrintable(where + QStringLiteral(": outside the viewport, at x %1 to %2 of %3")
                                                .arg(inViewport.left())
                                                .arg(inViewport.right())
                                                .arg(viewport->width())));
                QCOMPARE(w().childAt(b->mapTo(&w(), b->rect().center())), b);
            }
        }
        QCOMPARE(rowsWithButtons, m_copies * int(longProjects().size() - 1) + m_created);
    }

    // Labels keep their whole text; one too narrow for it tells the whole text in its tool tip,
    // which names the project folder as before.
    void checkLabels() {
        QGridLayout* grid = pm().project_grid_layout;
        const QStringList names = [this] {
            QStringList all = m_texts;
            for (const Listed& p : longProjects()) all << p.name << p.client;
            return all;
        }();
        int elided = 0;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (!grid->itemAtPosition(r, 0)) continue;  // the grid keeps the rows of a longer list
            // Archive export finds a project by comparing the labels' text with its ID.
            const std::optional<QString> found = pm().get_project_info_by_id(QString::number(r + 1));
            QVERIFY(found);
            const QString folder = *found;
            for (int c = 0; c < 5; ++c) {
                auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(r, c)->widget());
                QVERIFY(label);
                if (c == 1 || c == 2) QVERIFY2(names.contains(label->text()), qPrintable(label->text()));
                const QStringList tipLines = shownTip(label).split(u'\n');
                if (label->width() >= label->sizeHint().width()) {
                    QCOMPARE(tipLines, QStringList{folder});
                    continue;
                }
                ++elided;
                QCOMPARE(tipLines, (QStringList{label->text(), folder}));
            }
        }
        QVERIFY2(elided > 0, "the longest names fit: the case of a label too narrow is not met");
    }

private Q_SLOTS:
    void cleanup() { f.reset(); }

    void noPageScrollsSideways_data() { addRows(); }
    void noPageScrollsSideways() {
        QFETCH(QString, theme);
        QFETCH(int, copies);
        open(theme, copies);
        if (QTest::currentTestFailed()) return;
        const QList<QAction*> pages = navigation(w());
        for (int index = 0; index < pages.size(); ++index) {
            pages[index]->trigger();
            settle();
            QCOMPARE(w().stacked_widget->currentIndex(), index);
            const QWidget* page = w().stacked_widget->currentWidget();
            for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
                if (!area->isVisible()) continue;
                QVERIFY2(!area->horizontalScrollBar()->isVisible(),
                         qPrintable(QStringLiteral("page %1: %2 %3 scrolls sideways by %4 px")
                                        .arg(index)
                                        .arg(QString::fromLatin1(area->metaObject()->className()), area->objectName())
                                        .arg(area->horizontalScrollBar()->maximum())));
            }
        }
    }

    // Where the window is wide enough for whole rows, the buttons stand on one line as before;
    // they move to two lines when the window narrows and back when it widens.
    void rowButtonsTakeOneLineWhereItFits() {
        open(QStringLiteral("dark"), 1);
        if (QTest::currentTestFailed()) return;
        const auto lines = [this] {
            QSet<int> tops;
            for (int r = 0; r < pm().project_grid_layout->rowCount(); ++r)
                if (QPushButton* b = test::rowButton(&pm(), r, QStringLiteral("Delete")))
                    for (QPushButton* other : b->parentWidget()->findChildren<QPushButton*>()) tops << other->y();
            return int(tops.size());
        };
        QCOMPARE(lines(), 2);
        w().setFixedSize(1900, 700);  // wider than the offscreen screen, which the settings would not allow
        settle();
        QCOMPARE(lines(), 1);
        QVERIFY(!pm().scroll_area->horizontalScrollBar()->isVisible());
        for (QLabel* label : pm().project_grid_widget->findChildren<QLabel*>())
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        w().setFixedSize(800, 600);
        settle();
        QCOMPARE(lines(), 2);
        checkRowButtons();
    }

    // The whole project task at this size, every button clicked where it is drawn, after
    // scrolling the list down only. The dialog admits names of ten characters; names up to 40
    // come with imported archives. The theme is switched on the settings page first.
    void projectTaskAtTheSmallestSize_data() {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }
    void projectTaskAtTheSmallestSize() {
        QFETCH(QString, theme);
        open(theme == u"dark" ? QStringLiteral("light") : QStringLiteral("dark"), 1);
        if (QTest::currentTestFailed()) return;
        w().settings_page_action->trigger();
        settle();
        clickWhereShown(w().settings->table_theme_button);
        QCOMPARE(w().current_theme, theme);
        w().pm_page_action->trigger();
        settle();

        const QString created = QStringLiteral("Jahresbuch");
        createThroughTheDialog(created, QStringLiteral("Müller&Co."));
        QVERIFY(test::rowOf(&pm(), created) >= 0);
        const QStringList imported{QStringLiteral("Jahresbericht über Öl und Gasförderung 5"),
                                   QStringLiteral("Quarterly figures for the shareholders 2")};
        for (const QString& name : imported) {
            QCOMPARE(name.size(), 40);
            importThroughTheButton(name, QString(40, u'W'));
            QVERIFY2(test::rowOf(&pm(), name) >= 0, qPrintable(name));
        }
        m_created = 1 + int(imported.size());
        checkRowButtons();
        if (QTest::currentTestFailed()) return;

        const QString loaded = imported[0];
        const std::optional<QString> folder = pm().get_project_info_by_id(QString::number(test::rowOf(&pm(), loaded) + 1));
        QVERIFY(folder);
        f->prompts.calls.clear();
        clickRowButton(loaded, QStringLiteral("Load"));
        QCOMPARE(pm().current_project_db_path(), projects::databasePathOf(*folder));
        QCOMPARE(f->prompts.messages().first().text, QStringLiteral("State loaded successfully."));
        QCOMPARE(w().stacked_widget->currentIndex(), 2);
        w().pm_page_action->trigger();
        settle();
        clickRowButton(loaded, QStringLiteral("Save"));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("State saved successfully."));
        clickRowButton(loaded, QStringLiteral("Close"));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project closed successfully."));
        QCOMPARE(pm().current_project_db_path(), QString());

        const QString client = QStringLiteral("Globex Ltd");
        f->prompts.answerExec([client](QDialog& d) {
            auto& dialog = static_cast<CreateProject&>(d);
            dialog.client_name->setText(client);
            dialog.button->click();
            return dialog.result();
        });
        clickRowButton(created, QStringLiteral("Edit"));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project updated: ") + created);
        const int edited = test::rowOf(&pm(), created);
        QVERIFY(edited >= 0);
        QCOMPARE(qobject_cast<QLabel*>(pm().project_grid_layout->itemAtPosition(edited, 2)->widget())->text(), client);
        m_texts << client;

        const std::optional<QString> deleted = pm().get_project_info_by_id(QString::number(test::rowOf(&pm(), imported[1]) + 1));
        QVERIFY(deleted);
        f->prompts.answerMessage(QMessageBox::Yes);
        clickRowButton(imported[1], QStringLiteral("Delete"));
        QCOMPARE(f->prompts.lastMessage().text, QStringLiteral("Project entry deleted successfully."));
        QCOMPARE(test::rowOf(&pm(), imported[1]), -1);
        QVERIFY(!QFileInfo::exists(*deleted));
        m_created = int(imported.size());
        checkRowButtons();
        if (QTest::currentTestFailed()) return;
        checkLabels();
        QVERIFY(f->prompts.allAnswersUsed());
    }

    void projectRowsFit_data() { addRows(); }
    void projectRowsFit() {
        QFETCH(QString, theme);
        QFETCH(int, copies);
        open(theme, copies);
        if (QTest::currentTestFailed()) return;
        checkRowButtons();
        if (QTest::currentTestFailed()) return;
        checkLabels();
    }
};

QTEST_MAIN(TestSmallWindow)
#include "tst_small_window.moc"
