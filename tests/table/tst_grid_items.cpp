// The items of the translation grid: what every item answers after each way the grid is built,
// and what an item answers and announces while it is changed afterwards. Every role is read from
// the item and through the grid's model, which must agree.

#include "mainwindow/main_window.h"
#include "support/grid_helpers.h"
#include "support/main_window_fixture.h"
#include "table/copy_source_to_target.h"
#include "table/create_table.h"
#include "table/similarity_bar.h"
#include "table/translation_page.h"
#include "table/translation_table.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace tess;
using test::MainWindowFixture;
using Op = std::function<void(MainWindowFixture&)>;
using Cells = QList<QStringList>;  // per cell, row by row, three a row

// Both types travel in QTest data columns, where addColumn and QFETCH look a value up by its meta
// type, so they have to be declared before the test class uses them.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Cells)

namespace {

// The order here is the order of the entries in answers() and modelAnswers(). The expected lists
// are compared entry by entry, so they must follow it: 0, 2, 3, 7, and the indicator's value
// before its colour. A role left out of this list is not looked at.
const QList<int> kRoles = {Qt::DisplayRole,       Qt::DecorationRole,    Qt::EditRole,
                           Qt::ToolTipRole,       Qt::StatusTipRole,     Qt::WhatsThisRole,
                           Qt::FontRole,          Qt::TextAlignmentRole, Qt::BackgroundRole,
                           Qt::ForegroundRole,    Qt::CheckStateRole,    Qt::AccessibleTextRole,
                           Qt::AccessibleDescriptionRole, Qt::SizeHintRole, Qt::InitialSortOrderRole,
                           Qt::UserRole,          INDICATOR_VALUE_ROLE,  INDICATOR_COLOR_ROLE};

// The value with its type: a text of another type, or an alignment held as a plain number, is
// another answer.
QString describe(const QVariant& v) {
    // The type name always leads, so the number 33 reads "int(33)" when held as an int and
    // "QFlags<Qt::AlignmentFlag>(33)" when held as an alignment. A type without a branch below
    // gives its name with nothing between the parentheses.
    const QMetaType type = v.metaType();
    QString value;
    // The quotes make an empty text visible: it reads QString(""), while a text cell whose text
    // was taken away has no entry at all.
    if (type == QMetaType::fromType<QString>()) value = u'"' + v.toString() + u'"';
    else if (type == QMetaType::fromType<Qt::Alignment>()) value = QString::number(int(v.value<Qt::Alignment>()));
    else if (type == QMetaType::fromType<QColor>()) value = v.value<QColor>().name();
    else if (type == QMetaType::fromType<int>()) value = QString::number(v.toInt());
    return QString::fromLatin1(type.name()) + u'(' + value + u')';
}

// "role=answer" for every role that answers, then the flags and the type.
QStringList answers(const QTableWidgetItem* item) {
    // A missing item gives one fixed entry, the same in modelAnswers(), so an expected cell could
    // name it and both readings would still agree.
    if (!item) return {QStringLiteral("no item")};
    QStringList out;
    // Roles without a value are skipped. An unexpected role therefore shows up as an extra entry
    // and fails the comparison, without the expected lists having to name the silent ones.
    for (const int role : kRoles)
        if (const QVariant v = item->data(role); v.isValid()) out << QString::number(role) + u'=' + describe(v);
    out << QStringLiteral("flags=%1").arg(int(item->flags())) << QStringLiteral("type=%1").arg(item->type());
    return out;
}

// The same, asked of the grid's model.
QStringList modelAnswers(const QTableWidget* table, int row, int column) {
    // The model hands out an index and flags for an empty cell too, so the missing item has to be
    // caught before the model is asked.
    if (!table->item(row, column)) return {QStringLiteral("no item")};
    const QModelIndex index = table->model()->index(row, column);
    QStringList out;
    for (const int role : kRoles)
        if (const QVariant v = index.data(role); v.isValid()) out << QString::number(role) + u'=' + describe(v);
    // The flags come from the model, not from the item, to compare the two paths. The type has no
    // counterpart in the model and is read from the item.
    out << QStringLiteral("flags=%1").arg(int(table->model()->flags(index)))
        << QStringLiteral("type=%1").arg(table->item(row, column)->type());
    return out;
}

// The flags a QTableWidgetItem has when nobody sets them: 1 + 2 + 4 + 8 + 16 + 32, so an untouched
// text cell ends in "flags=63".
constexpr int kDefaultFlags = int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                                  Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
// 1 for left and 32 for top give the 33 that some expected lists below spell out.
constexpr int kTopLeft = int(Qt::AlignLeft | Qt::AlignTop);

// Builds the expected answers of a text cell. textCell("neu") gives 0=QString("neu"),
// 2=QString("neu"), 7=QFlags<Qt::AlignmentFlag>(33), flags=63 and type=0. With std::nullopt as
// alignment the entry for role 7 is left out, which stands for an item that holds none.
QStringList textCell(const QString& text, std::optional<int> alignment = kTopLeft, int flags = kDefaultFlags) {
    const QString display = QStringLiteral("QString(\"%1\")").arg(text);
    // QTableWidgetItem keeps one value for the display and the edit role, so the same answer is
    // expected under 0 and 2.
    QStringList out{QStringLiteral("0=") + display, QStringLiteral("2=") + display};
    if (alignment) out << QStringLiteral("7=QFlags<Qt::AlignmentFlag>(%1)").arg(*alignment);
    out << QStringLiteral("flags=%1").arg(flags) << QStringLiteral("type=0");
    return out;
}

// Builds the expected answers of an indicator cell. The value is listed even at 0, the colour only
// when one is given, written as QColor::name() does: "#" and six lowercase hex digits. No entry
// for text or alignment is made, so an indicator item that held either would fail. Flags of 0 mean
// neither enabled nor selectable.
QStringList indicatorCell(int value = 0, const QString& colour = {}, int flags = 0) {
    QStringList out{QStringLiteral("%1=int(%2)").arg(INDICATOR_VALUE_ROLE).arg(value)};
    if (!colour.isEmpty()) out << QStringLiteral("%1=QColor(%2)").arg(INDICATOR_COLOR_ROLE).arg(colour);
    out << QStringLiteral("flags=%1").arg(flags) << QStringLiteral("type=0");
    return out;
}

// Both placeholder texts must match what add_placeholders_to_first_row() puts in the grid,
// character for character.
const QString kPlaceholderSource = QStringLiteral(
    "This is a source segment. You can find sample source files in the `sample_files` directory.");
const QString kPlaceholderTarget = QStringLiteral(
    "This is a target segment. You can find sample target files in the `sample_files` directory.");

// One row as a text, the other as NULL, both through the store.
void seedTwoRows(MainWindowFixture& f) {
    // Row 0 has text that looks like markup and no target; row 1 has an empty source and a target
    // with a character that takes two UTF-16 units. NULL and the empty text are both expected to
    // show as textCell("").
    test::seedTable(f.window(), QList<QPair<QString, std::optional<QString>>>{
                                    {QStringLiteral("a <b>x</b>"), std::nullopt},
                                    {QString(), QStringLiteral("\u00E9 \U0001F600")}});
}

// dataChanged of the grid's model, one entry per signal: its roles, or "all" for none named.
QStringList announced(const QSignalSpy& spy) {
    // The third argument of dataChanged lists the roles. An empty list is Qt's way of saying that
    // any role may have changed, hence "all". One signal for roles 0 and 2 followed by one for
    // flags gives {"0,2", "all"}.
    QStringList out;
    for (const QList<QVariant>& signal : spy) {
        QStringList roles;
        for (const int role : signal.at(2).value<QList<int>>()) roles << QString::number(role);
        out << (roles.isEmpty() ? QStringLiteral("all") : roles.join(u','));
    }
    return out;
}

}  // namespace

// The two table-driven tests take their cases from the function of the same name ending in _data:
// a case is a callable that works on the window, plus the answers expected afterwards. One main
// window serves all cases, so init() has to undo what the last one left in the grid, and cleanup()
// checks the state a case leaves behind.
class TestGridItems : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> f;
    // Valid only between initTestCase() and cleanupTestCase(), while the fixture exists.
    MainWindow& w() { return f->window(); }

private Q_SLOTS:
    void initTestCase() { f = std::make_unique<MainWindowFixture>(); }
    void cleanupTestCase() { f.reset(); }
    void init() {
        // The recorded prompts belong to the shared fixture and would otherwise carry over into
        // the next case.
        f->prompts.calls.clear();
        // Column-2 items outlive rebuilds: every case starts from a grid without rows.
        w().table->setRowCount(0);
    }
    // Runs after each data row, not just once per test function, so a mismatch is reported against
    // the case that caused it.
    void cleanup() { QCOMPARE(test::mirrorMismatch(w()), QString()); }

    void answersAfterEachBuild_data() {
        // The callables are only stored here; they run later in answersAfterEachBuild(), after
        // init() has emptied the grid. Expected cells go source, target, indicator for row 0, then
        // the same for row 1.
        QTest::addColumn<Op>("build");
        QTest::addColumn<Cells>("expected");
        QTest::newRow("rebuilt from the store") << Op(seedTwoRows)
                                                << Cells{textCell("a <b>x</b>"), textCell(""), indicatorCell(),
                                                         textCell(""), textCell("\u00E9 \U0001F600"), indicatorCell()};
        // The indicator stands at 80 with a colour when the table is loaded again. The load must
        // bring the value back to 0 and drop the colour, though the item itself stays in use.
        QTest::newRow("rebuilt again over indicators in use") << Op([](MainWindowFixture& f) {
            seedTwoRows(f);
            setSimilarityIndicator(f->table, 0, 80, INDICATOR_FULL_COLOR);
            f->translation_table->load_table();
        }) << Cells{textCell("a <b>x</b>"), textCell(""), indicatorCell(), textCell(""), textCell("\u00E9 \U0001F600"), indicatorCell()};
        // Applying the cell settings on top of a rebuild must leave the answers as the rebuild
        // alone gives them.
        QTest::newRow("cell settings applied after a rebuild") << Op([](MainWindowFixture& f) {
            seedTwoRows(f);
            f->translation_table->table_settings();
        }) << Cells{textCell("a <b>x</b>"), textCell(""), indicatorCell(), textCell(""), textCell("\u00E9 \U0001F600"), indicatorCell()};
        QTest::newRow("copied from source to target") << Op([](MainWindowFixture& f) {
            seedTwoRows(f);
            // Written directly to the store, so the grid does not hold this text before the
            // update. With keep_tags off, the two <-1-> tags and the corner marks go and the
            // double space becomes one, which leaves "t u".
            QVERIFY(test::runOnStore(QStringLiteral("UPDATE data SET target = '<-1->\u02F9t\u02FA  u<-1->' WHERE rowid = 1")));
            f->translation_page->copy_source_to_target->keep_tags = false;
            f->translation_page->copy_source_to_target->update_table_data();
        }) << Cells{textCell("a <b>x</b>"), textCell("t u"), indicatorCell(), textCell(""), textCell("\u00E9 \U0001F600"), indicatorCell()};
        // A created table gives its indicator items the flags 32, enabled only. The rebuild reuses
        // those items: it adds the value 0 but leaves the flags, so 32 is expected here where a
        // fresh indicator has 0.
        QTest::newRow("rebuilt over a created table") << Op([](MainWindowFixture& f) {
            f->translation_page->create_table->load_table_data(3);
            seedTwoRows(f);
        }) << Cells{textCell("a <b>x</b>"), textCell(""), indicatorCell(0, {}, int(Qt::ItemIsEnabled)),
                    textCell(""), textCell("\u00E9 \U0001F600"), indicatorCell(0, {}, int(Qt::ItemIsEnabled))};
        // Three expected cells mean exactly one row, made from the empty grid that init() leaves.
        QTest::newRow("placeholder row") << Op([](MainWindowFixture& f) { f->translation_table->add_placeholders_to_first_row(); })
                                         << Cells{textCell(kPlaceholderSource), textCell(kPlaceholderTarget), indicatorCell()};
        // The indicator items of a created table hold no value yet, not even 0, so the list has
        // just flags and type and indicatorCell() would not match.
        QTest::newRow("created table") << Op([](MainWindowFixture& f) {
            f->translation_page->create_table->load_table_data(2, QStringLiteral("EN"), QStringLiteral("DE"));
        }) << Cells{textCell(""), textCell(""), QStringList{"flags=32", "type=0"}, textCell(""), textCell(""), QStringList{"flags=32", "type=0"}};
    }

    void answersAfterEachBuild() {
        QFETCH(Op, build);
        QFETCH(Cells, expected);
        build(*f);
        // A QVERIFY that fails inside the callable returns from the callable only. Without this
        // check the comparisons would go on over a grid that was not fully built.
        if (QTest::currentTestFailed()) return;
        QTableWidget* table = w().table;
        // Checked before the loop, so that a missing row is reported as such and surplus rows do
        // not go unnoticed.
        QCOMPARE(table->rowCount() * 3, expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // Index 4, for example, is row 1, column 1: the target of the second row.
            const int row = i / 3;
            const int column = i % 3;
            QTableWidgetItem* item = table->item(row, column);
            QCOMPARE(answers(item), expected[i]);
            QCOMPARE(modelAnswers(table, row, column), expected[i]);
            // A cell may be expected to have no item; then there is nothing to copy.
            if (!item) continue;
            // A copy of the item answers as the item does.
            std::unique_ptr<QTableWidgetItem> copy(item->clone());
            // The copy belongs to no grid, so the test owns it and the unique_ptr deletes it.
            QCOMPARE(answers(copy.get()), expected[i]);
        }
    }

    // One change of the item in row 0 of a grid rebuilt from the store: what the grid's model
    // announced (with the roles it named), how often the grid said an item changed, and what the
    // item answers afterwards.
    void answersWhileChanged_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<Op>("change");
        QTest::addColumn<QStringList>("announcements");
        QTest::addColumn<QStringList>("expected");
        // Looks the item up when the change runs, because the grid is seeded only then. The
        // callables outlive this function, so they capture this helper by value.
        const auto item = [](MainWindowFixture& f, int column) { return f->table->item(0, column); };
        QTest::newRow("same text again") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setText(QStringLiteral("a <b>x</b>")); })
                                         << QStringList{} << textCell("a <b>x</b>");
        // Text is one value under two roles, so a single signal names both 0 and 2.
        QTest::newRow("new text") << 1 << Op([=](MainWindowFixture& f) { item(f, 1)->setText(QStringLiteral("neu")); })
                                  << QStringList{"0,2"} << textCell("neu");
        QTest::newRow("edit role") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setData(Qt::EditRole, QStringLiteral("e")); })
                                   << QStringList{"0,2"} << textCell("e");
        QTest::newRow("through the model") << 1 << Op([](MainWindowFixture& f) {
            QVERIFY(f->table->model()->setData(f->table->model()->index(0, 1), QStringLiteral("m"), Qt::EditRole));
        }) << QStringList{"0,2"} << textCell("m");
        // setData() reports success for an unchanged value too, so the return value does not tell
        // whether anything was announced.
        QTest::newRow("through the model, same text") << 0 << Op([](MainWindowFixture& f) {
            QVERIFY(f->table->model()->setData(f->table->model()->index(0, 0), QStringLiteral("a <b>x</b>"), Qt::DisplayRole));
        }) << QStringList{} << textCell("a <b>x</b>");
        // The number is kept as an int, not turned into text, and the alignment is not touched.
        QTest::newRow("a number as text") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setData(Qt::DisplayRole, 5); })
                                          << QStringList{"0,2"}
                                          << QStringList{"0=int(5)", "2=int(5)", "7=QFlags<Qt::AlignmentFlag>(33)",
                                                         QStringLiteral("flags=%1").arg(kDefaultFlags), "type=0"};
        // An invalid QVariant removes the answer for both text roles; an empty text would still
        // answer QString("").
        QTest::newRow("text taken away") << 1 << Op([=](MainWindowFixture& f) { item(f, 1)->setData(Qt::DisplayRole, QVariant()); })
                                         << QStringList{"0,2"}
                                         << QStringList{"7=QFlags<Qt::AlignmentFlag>(33)", QStringLiteral("flags=%1").arg(kDefaultFlags), "type=0"};
        QTest::newRow("same alignment") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop); })
                                        << QStringList{} << textCell("a <b>x</b>");
        // AlignCenter is 4 + 128, so the entry for role 7 reads 132.
        QTest::newRow("other alignment") << 1 << Op([=](MainWindowFixture& f) { item(f, 1)->setTextAlignment(Qt::AlignCenter); })
                                         << QStringList{"7"} << textCell("", int(Qt::AlignCenter));
        // Two changes give two signals even though the item ends as it began; nothing is merged.
        QTest::newRow("other alignment and back") << 0 << Op([=](MainWindowFixture& f) {
            item(f, 0)->setTextAlignment(Qt::AlignRight);
            item(f, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        }) << QStringList{"7", "7"} << textCell("a <b>x</b>");
        QTest::newRow("alignment taken away") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setData(Qt::TextAlignmentRole, QVariant()); })
                                              << QStringList{"7"} << textCell("a <b>x</b>", std::nullopt);
        // The number is the same 33 as before, but an int is not equal to a Qt::Alignment, so the
        // change is announced and the type in the answer differs.
        QTest::newRow("alignment as a plain number") << 1 << Op([=](MainWindowFixture& f) { item(f, 1)->setData(Qt::TextAlignmentRole, kTopLeft); })
                                                     << QStringList{"7"}
                                                     << QStringList{"0=QString(\"\")", "2=QString(\"\")", "7=int(33)",
                                                                    QStringLiteral("flags=%1").arg(kDefaultFlags), "type=0"};
        QTest::newRow("tool tip") << 0 << Op([=](MainWindowFixture& f) { item(f, 0)->setToolTip(QStringLiteral("tip")); })
                                  << QStringList{"3"}
                                  << QStringList{"0=QString(\"a <b>x</b>\")", "2=QString(\"a <b>x</b>\")", "3=QString(\"tip\")",
                                                 "7=QFlags<Qt::AlignmentFlag>(33)", QStringLiteral("flags=%1").arg(kDefaultFlags), "type=0"};
        // Flags are not a role, so the signal names none.
        QTest::newRow("flags") << 1 << Op([=](MainWindowFixture& f) { item(f, 1)->setFlags(Qt::ItemIsEnabled); })
                               << QStringList{"all"} << textCell("", kTopLeft, int(Qt::ItemIsEnabled));
        // The plain look is set as no colour, which a fresh item did not hold yet.
        QTest::newRow("indicator at 0 again") << 2 << Op([](MainWindowFixture& f) { setSimilarityIndicator(f->table, 0, 0); })
                                              << QStringList{QString::number(INDICATOR_COLOR_ROLE)} << indicatorCell();
        // The first call stores the missing colour and is announced once; the second finds value
        // and colour unchanged and stays silent.
        QTest::newRow("indicator at 0 twice") << 2 << Op([](MainWindowFixture& f) {
            setSimilarityIndicator(f->table, 0, 0);
            setSimilarityIndicator(f->table, 0, 0);
        }) << QStringList{QString::number(INDICATOR_COLOR_ROLE)} << indicatorCell();
        // Value and colour are set one after the other, so there are two signals, in that order.
        QTest::newRow("indicator value and colour") << 2 << Op([](MainWindowFixture& f) {
            setSimilarityIndicator(f->table, 0, 40, INDICATOR_PARTIAL_COLOR);
        }) << QStringList{QString::number(INDICATOR_VALUE_ROLE), QString::number(INDICATOR_COLOR_ROLE)}
           << indicatorCell(40, QStringLiteral("#de5246"));
        // The value is 0 already, so only the colour is announced.
        QTest::newRow("indicator coloured at 0") << 2 << Op([](MainWindowFixture& f) {
            setSimilarityIndicator(f->table, 0, 0, INDICATOR_FULL_COLOR);
        }) << QStringList{QString::number(INDICATOR_COLOR_ROLE)} << indicatorCell(0, QStringLiteral("#00947b"));
        // Value and colour change on the way up to 100 and again on the way back, which makes four
        // signals. The item ends without a colour entry, as a fresh one.
        QTest::newRow("indicator back to plain") << 2 << Op([](MainWindowFixture& f) {
            setSimilarityIndicator(f->table, 0, 100, INDICATOR_FULL_COLOR);
            setSimilarityIndicator(f->table, 0, 0);
        }) << QStringList{QString::number(INDICATOR_VALUE_ROLE), QString::number(INDICATOR_COLOR_ROLE),
                          QString::number(INDICATOR_VALUE_ROLE), QString::number(INDICATOR_COLOR_ROLE)}
           << indicatorCell();
        // 250 is held as 100. The colour is announced as well, although none is given, for the
        // same reason as at 0: the fresh item had no entry for it.
        QTest::newRow("indicator value over 100") << 2 << Op([](MainWindowFixture& f) { setSimilarityIndicator(f->table, 0, 250); })
                                                  << QStringList{QString::number(INDICATOR_VALUE_ROLE), QString::number(INDICATOR_COLOR_ROLE)}
                                                  << indicatorCell(100);
        QTest::newRow("indicator item enabled") << 2 << Op([](MainWindowFixture& f) { f->table->item(0, 2)->setFlags(Qt::ItemIsEnabled); })
                                                << QStringList{"all"} << indicatorCell(0, {}, int(Qt::ItemIsEnabled));
    }

    void answersWhileChanged() {
        QFETCH(int, column);
        QFETCH(Op, change);
        QFETCH(QStringList, announcements);
        QFETCH(QStringList, expected);
        // The grid must be filled before the spies are attached, or the signals of the rebuild
        // would be counted as part of the change.
        seedTwoRows(*f);
        QSignalSpy changed(w().table->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy itemChanged(w().table, &QTableWidget::itemChanged);
        change(*f);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(announced(changed), announcements);
        // The grid must emit itemChanged once for each dataChanged, so silent cases expect zero of
        // both.
        QCOMPARE(itemChanged.size(), announcements.size());
        for (const QList<QVariant>& signal : changed) {
            // First and last index are the same cell, so a signal that covers a wider range fails
            // even if its roles are right.
            QCOMPARE(signal.at(0).toModelIndex(), w().table->model()->index(0, column));
            QCOMPARE(signal.at(1).toModelIndex(), w().table->model()->index(0, column));
        }
        // The announced pointer must be the item still in the grid afterwards: a change works on
        // the item in place and does not swap it for another.
        for (const QList<QVariant>& signal : itemChanged)
            QCOMPARE(signal.at(0).value<QTableWidgetItem*>(), w().table->item(0, column));
        QCOMPARE(answers(w().table->item(0, column)), expected);
        QCOMPARE(modelAnswers(w().table, 0, column), expected);
        std::unique_ptr<QTableWidgetItem> copy(w().table->item(0, column)->clone());
        QCOMPARE(answers(copy.get()), expected);
    }

    // An item taken out of the grid and changed there announces nothing; put back it answers as
    // it was left.
    void changedOutsideTheGrid() {
        seedTwoRows(*f);
        QSignalSpy changed(w().table->model(), &QAbstractItemModel::dataChanged);
        // From here until setItem() the item belongs to the test, not to the grid.
        QTableWidgetItem* item = w().table->takeItem(0, 1);
        QVERIFY(item);
        QCOMPARE(item->tableWidget(), nullptr);
        // Drops whatever taking the item out announced, so that only the changes made outside are
        // counted.
        changed.clear();
        item->setText(QStringLiteral("outside"));
        item->setTextAlignment(Qt::AlignHCenter);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(answers(item), textCell("outside", int(Qt::AlignHCenter)));
        // Hands the item back to the grid, which owns it again. This is announced as one signal
        // without roles, whatever was changed while the item was outside.
        w().table->setItem(0, 1, item);
        QCOMPARE(announced(changed), QStringList{"all"});
        QCOMPARE(modelAnswers(w().table, 0, 1), textCell("outside", int(Qt::AlignHCenter)));
    }
};

// Provides main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestGridItems)
#include "tst_grid_items.moc"
