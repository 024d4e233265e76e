// The alignment model: the pairing operations as a table of cases over small tables, the checks
// the save flow makes, and what the views are told about each change.

#include "aligner/core/aligner_model.h"
#include "support/core/log_capture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace tess;
using namespace tess::aligner;
using tess::test::LogCapture;

namespace {

// A table written as one "source|target" text a row; a cell is "~" without an item, "+text" for
// an editable item and "text" for a read-only one.
CellSlot parseCell(const QString& s) {
    // An empty text gives a read-only item with no text, which is not the same as "~", the
    // position without an item. The cases below depend on that difference.
    if (s == u"~") return std::nullopt;
    if (s.startsWith(u'+')) return AlignerCell{s.mid(1), true};
    return AlignerCell{s, false};
}

// The inverse of parseCell, so expected tables compare as plain strings, and a cell that changed
// its kind or lost its item shows up as a difference even when its text is the same.
QString formatCell(const CellSlot& c) {
    if (!c) return QStringLiteral("~");
    return (c->editable ? QStringLiteral("+") : QString()) + c->text;
}

// Each text needs a "|": cells[1] is read without a check. The split keeps empty parts, so "a|"
// gives "a" and an empty target.
void load(AlignerModel& m, const QStringList& rows) {
    std::vector<AlignerRow> out;
    for (const QString& row : rows) {
        const QStringList cells = row.split(u'|');
        out.push_back(AlignerRow{parseCell(cells[0]), parseCell(cells[1])});
    }
    m.setRows(std::move(out));
}

// Reads the stored rows instead of the text given to views, so that item presence and the editable
// mark can be compared too.
QStringList dump(const AlignerModel& m) {
    QStringList out;
    for (const AlignerRow& row : m.rows()) out.append(formatCell(row.source) + u'|' + formatCell(row.target));
    return out;
}

using Opt = std::optional<int>;

}  // namespace

// The test data columns store values by metatype. The macro has to stand in the global namespace
// and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(std::optional<int>)

class TestAlignerModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operations_data();
    void operations();
    void linkLogs();
    void halfEmptyRows_data();
    void halfEmptyRows();
    void rebuildAndReadOnly();
    void hasText_data();
    void hasText();
    void editingFollowsTheItemKind();
    void fillReplacesEverything();
    void changesReachViewsRowByRow();
};

// What a and b hold depends on op: the source and target row for link and unlink, the current row
// alone for add and remove, the row and the step (-1 up, 1 down) for move. Rows count from 0.
void TestAlignerModel::operations_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<Opt>("a");
    QTest::addColumn<Opt>("b");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("result");  // 1/0 for went ahead or not; the row for add and move

    // Linking source row 5 with target row 2 takes row 2 out, so S5 ends at index 4, now paired
    // with T2, and six rows remain.
    const QStringList seven{"a|A", "b|B", "|T2", "d|D", "e|E", "S5|", "g|G"};
    QTest::newRow("link target above: its row goes, the source row moves up")
        << "link" << Opt(5) << Opt(2) << seven << QStringList{"a|A", "b|B", "d|D", "e|E", "S5|T2", "g|G"} << 1;
    // The target keeps its editable mark: the item moves across as it is.
    QTest::newRow("link target below: the rows above stay")
        << "link" << Opt(2) << Opt(5) << QStringList{"a|A", "b|B", "S2|", "d|D", "e|E", "|+T5", "g|G"}
        << QStringList{"a|A", "b|B", "S2|+T5", "d|D", "e|E", "g|G"} << 1;
    // Row 1 is empty on both sides and so could pass as source and as target. Removing the target
    // row here would lose the row itself.
    QTest::newRow("link a row with itself changes nothing")
        << "link" << Opt(1) << Opt(1) << QStringList{"a|A", "|"} << QStringList{"a|A", "|"} << 1;
    QTest::newRow("link takes a target without item as none")
        << "link" << Opt(0) << Opt(1) << QStringList{"s|", "~|~"} << QStringList{"s|~"} << 1;
    // A single space counts as text here; hasText, in contrast, ignores blanks.
    QTest::newRow("link refused: the source row's target is a blank")
        << "link" << Opt(0) << Opt(1) << QStringList{"s| ", "|t"} << QStringList{"s| ", "|t"} << 0;
    // The target row is dropped by a link, and its source x would go with it.
    QTest::newRow("link refused: the target row has a source")
        << "link" << Opt(0) << Opt(1) << QStringList{"s|", "x|t"} << QStringList{"s|", "x|t"} << 0;
    QTest::newRow("link refused: no target picked")
        << "link" << Opt(0) << Opt() << QStringList{"s|", "|t"} << QStringList{"s|", "|t"} << 0;
    QTest::newRow("link refused: source row past the end")
        << "link" << Opt(5) << Opt(1) << QStringList{"s|", "|t"} << QStringList{"s|", "|t"} << 0;
    // With two rows, index 2 is the first one past the end.
    QTest::newRow("link refused: target row past the end")
        << "link" << Opt(0) << Opt(2) << QStringList{"s|", "|t"} << QStringList{"s|", "|t"} << 0;

    // Row 1 keeps its read-only source and gets an empty editable target; B goes to a new row 2
    // that has no source item.
    QTest::newRow("unlink splits the target into an editable row below")
        << "unlink" << Opt(1) << Opt(1) << QStringList{"a|A", "b|B", "c|C"}
        << QStringList{"a|A", "b|+", "~|+B", "c|C"} << 1;
    QTest::newRow("unlink of an empty target still adds the row")
        << "unlink" << Opt(0) << Opt(0) << QStringList{"a|"} << QStringList{"a|+", "~|+"} << 1;
    // The result is 1 although no row was added: it reports that the selection was accepted, not
    // that the table changed.
    QTest::newRow("unlink of a target without item adds nothing")
        << "unlink" << Opt(0) << Opt(0) << QStringList{"a|~"} << QStringList{"a|~"} << 1;
    QTest::newRow("unlink refused for two rows")
        << "unlink" << Opt(0) << Opt(1) << QStringList{"a|A", "b|B"} << QStringList{"a|A", "b|B"} << 0;
    QTest::newRow("unlink refused without a target row")
        << "unlink" << Opt(0) << Opt() << QStringList{"a|A"} << QStringList{"a|A"} << 0;

    QTest::newRow("add below the current row") << "add" << Opt(0) << Opt() << QStringList{"a|A", "b|B"}
                                                << QStringList{"a|A", "|", "b|B"} << 1;
    // The new row goes to the current row plus one, so -1 gives row 0.
    QTest::newRow("add without a current row goes on top")
        << "add" << Opt(-1) << Opt() << QStringList{"a|A"} << QStringList{"|", "a|A"} << 0;
    QTest::newRow("add to an empty table") << "add" << Opt(-1) << Opt() << QStringList{} << QStringList{"|"} << 0;

    QTest::newRow("remove the current row") << "remove" << Opt(1) << Opt() << QStringList{"a|A", "b|B", "c|C"}
                                            << QStringList{"a|A", "c|C"} << 1;
    QTest::newRow("remove without a current row") << "remove" << Opt(-1) << Opt() << QStringList{"a|A"}
                                                  << QStringList{"a|A"} << 0;

    // Row 2 moves to 2 - 1 = 1. Both swapped rows come out editable, and the missing target of b
    // becomes an empty item; row 0 stays read-only.
    QTest::newRow("move up swaps whole rows as editable items")
        << "move" << Opt(2) << Opt(-1) << QStringList{"a|A", "b|~", "c|C"} << QStringList{"a|A", "+c|+C", "+b|+"} << 1;
    QTest::newRow("move down") << "move" << Opt(0) << Opt(1) << QStringList{"a|A", "b|B"}
                               << QStringList{"+b|+B", "+a|+A"} << 1;
    QTest::newRow("move up on the first row") << "move" << Opt(0) << Opt(-1) << QStringList{"a|A", "b|B"}
                                              << QStringList{"a|A", "b|B"} << -1;
    QTest::newRow("move down on the last row") << "move" << Opt(1) << Opt(1) << QStringList{"a|A", "b|B"}
                                               << QStringList{"a|A", "b|B"} << -1;
    // The row has to be checked as well as the destination: -1 + 1 = 0 would be a valid place to
    // move to.
    QTest::newRow("move without a current row") << "move" << Opt(-1) << Opt(1) << QStringList{"a|A", "b|B"}
                                                << QStringList{"a|A", "b|B"} << -1;
}

void TestAlignerModel::operations() {
    QFETCH(QString, op);
    QFETCH(Opt, a);
    QFETCH(Opt, b);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, result);
    AlignerModel m;
    // Attached before the load, so the tester checks the model's signals and indexes during the
    // load as well as the operation; a breach fails the test.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    load(m, before);
    // No case expects -2, so an op name that matches no branch fails the comparison of results.
    int got = -2;
    if (op == u"link") got = m.link(a, b);
    else if (op == u"unlink") got = m.unlink(a, b);
    else if (op == u"add") got = m.addRow(*a);
    else if (op == u"remove") got = m.removeRow(*a);
    else if (op == u"move") got = m.moveRow(*a, *b);
    QCOMPARE(dump(m), after);
    QCOMPARE(got, result);
}

void TestAlignerModel::linkLogs() {
    AlignerModel m;
    load(m, {"a|A", "b|B", "|T2", "d|D", "e|E", "S5|"});
    // Capturing starts after the load, so the list below holds just the messages of the two link
    // calls.
    LogCapture log;
    QVERIFY(!m.link(0, std::nullopt));
    QVERIFY(m.link(5, 2));
    QCOMPARE(log.messages(LogLevel::Info),
             (QStringList{"Linking conditions not met: One of the selected segments must have an empty cell.",
                          "Executing link: source_segment=5, target_segment=2"}));
}

void TestAlignerModel::halfEmptyRows_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    // Row 3 is empty on both sides and is left out; in row 4 the missing source item counts as
    // empty. The message numbers rows from 1.
    QTest::newRow("rows 1 and 4 of five") << QStringList{"a|", "b|B", "|", "~|D", "e|E"}
                                          << "Rows 1, 4 have either source or target empty.";
    QTest::newRow("one row, still Rows") << QStringList{"a|A", "   |"} << "Rows 2 have either source or target empty.";
    QTest::newRow("blanks count as text; both empty is not half") << QStringList{"   |x", "|", "~|~"} << QString();
    QTest::newRow("no rows") << QStringList{} << QString();
    QTest::newRow("twenty listed, the rest counted") << QStringList(23, "a|")
        << QString::fromUtf8("Rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 \u2026 and 3 more have either source or target empty.");
    // The limit itself: 20 rows are listed without a tail, while 23 above give "and 3 more".
    QTest::newRow("exactly twenty") << QStringList(20, "a|")
        << "Rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 have either source or target empty.";
}

void TestAlignerModel::halfEmptyRows() {
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    AlignerModel m;
    load(m, rows);
    const QList<int> found = m.halfEmptyRows();
    // An empty expected message stands for no rows found; the message function is not called with
    // an empty list.
    QCOMPARE(found.isEmpty() ? QString() : halfEmptyRowsMessage(found), message);
}

// Rebuilding fills missing items with empty editable ones, keeps the blanks around " a " and
// leaves the labels alone. Making cells read-only leaves a missing item missing.
void TestAlignerModel::rebuildAndReadOnly() {
    AlignerModel m;
    load(m, {" a |~", "+b|B"});
    m.setLabels(QStringLiteral("EN"), QStringLiteral("de"));
    m.rebuildEditable();
    QCOMPARE(dump(m), (QStringList{"+ a |+", "+b|+B"}));
    QCOMPARE(m.labels().source, QStringLiteral("EN"));
    load(m, {"+x|~", "y|+z"});
    m.makeCellsReadOnly();
    QCOMPARE(dump(m), (QStringList{"x|~", "y|z"}));
}

void TestAlignerModel::hasText_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("text");
    QTest::newRow("no rows") << QStringList{} << false;
    // A no-break space and a tab are blanks too.
    QTest::newRow("blanks and empties only") << QStringList{" |\u00a0", "~|\t"} << false;
    QTest::newRow("one target in the last row") << QStringList{"|", "~|x"} << true;
}

void TestAlignerModel::hasText() {
    QFETCH(QStringList, rows);
    QFETCH(bool, text);
    AlignerModel m;
    load(m, rows);
    QCOMPARE(m.hasText(), text);
}

void TestAlignerModel::editingFollowsTheItemKind() {
    AlignerModel m;
    load(m, {"ro|~", "+ed|x"});
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsSelectable);
    // The model refuses the write itself, so code that calls setData without looking at the flags
    // cannot change a read-only cell.
    QVERIFY(!m.setData(m.index(0, 0), QStringLiteral("new")));
    QVERIFY(m.setData(m.index(1, 0), QStringLiteral("new")));
    QVERIFY(m.setData(m.index(0, 1), QStringLiteral("typed")));  // a position without an item
    QCOMPARE(dump(m), (QStringList{"ro|+typed", "+new|x"}));
    QCOMPARE(m.headerData(1, Qt::Vertical).toInt(), 2);
    QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Source"));
}

void TestAlignerModel::fillReplacesEverything() {
    AlignerModel m;
    load(m, {"a|A", "b|B", "c|C"});
    // The null target becomes an item with empty text, not a missing one, and the blanks around x
    // survive into the export.
    m.fill({{QStringLiteral(" x "), QString()}});
    QCOMPARE(dump(m), (QStringList{" x |"}));
    QCOMPARE(m.exportRows(), (QList<exporter::ExportRow>{{QStringLiteral(" x "), QString()}}));
}

void TestAlignerModel::changesReachViewsRowByRow() {
    AlignerModel m;
    QList<std::pair<QString, QString>> many(1000, {QStringLiteral("s"), QStringLiteral("t")});
    m.fill(many);
    // The spies come after the fill, so its own signals are not counted.
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    m.addRow(499);
    m.removeRow(10);
    // The move must add nothing to the three counts below: the one insertion belongs to addRow and
    // the one removal to removeRow.
    QCOMPARE(m.moveRow(5, 1), 6);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
    // Argument 1 of rowsInserted is the first new row: 499 + 1 = 500.
    QCOMPARE(inserted.first().at(1).toInt(), 500);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m.rowCount(), 1000);
}

QTEST_GUILESS_MAIN(TestAlignerModel)
#include "tst_aligner_model.moc"
