// Qt's own file dialog, opened through the prompts layer under the main window's style sheet of
// each theme, as on Linux without a desktop integration: names readable, column titles whole.

#include "app/prompts.h"
#include "mainwindow/core/stylesheets.h"
#include "support/core/colour_contrast.h"
#include "support/fake_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <cmath>

using namespace tess;
using test::textContrast;

namespace {

const QString FILE_NAME = QStringLiteral("memory.tmx");
const QString FOLDER_NAME = QStringLiteral("drafts");

// Where the view's style puts an item's text, the icon left out.
QRect textRect(const QTreeView& view, const QModelIndex& index) {
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.rect = view.visualRect(index);
    opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    opt.text = index.data().toString();
    opt.font = view.font();
    opt.fontMetrics = view.fontMetrics();
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.decorationPosition = QStyleOptionViewItem::Left;
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    opt.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    return view.style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, &view);
}

struct Seen {
    QHash<QString, double> contrast;  // by item name
    QStringList cutTitles;            // "title: width < needed"
};

// Runs while the dialog is modal: waits until the folder is listed, measures, closes the dialog.
void inspect(Seen* seen) {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    const auto close = qScopeGuard([dialog] { dialog->reject(); });
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY2(tree, "Qt's own widget dialog");
    QAbstractItemModel* model = tree->model();
    QTRY_COMPARE(model->rowCount(tree->rootIndex()), 2);

    const QImage shot = tree->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = model->index(row, 0, tree->rootIndex());
        seen->contrast.insert(index.data().toString(), textContrast(shot, textRect(*tree, index)));
    }

    // The width the style asks for a title: the sheet's section font and padding, the sort arrow.
    const QHeaderView* header = tree->header();
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString title = model->headerData(i, Qt::Horizontal).toString();
        const int needed = std::max(header->sectionSizeHint(i), header->fontMetrics().horizontalAdvance(title));
        if (header->sectionSize(i) < needed)
            seen->cutTitles << QStringLiteral("%1: %2 < %3").arg(title).arg(header->sectionSize(i)).arg(needed);
    }
}

}  // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The dialog remembers its columns in the user's Qt settings: keep the test's apart.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // A remembered column layout from an earlier run must not decide the outcome.
    void init() { QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog")); }

    void readableInBothThemes_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("save");
        for (const char* theme : {"dark", "light"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 open").arg(theme))) << QString::fromLatin1(theme) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 save").arg(theme))) << QString::fromLatin1(theme) << true;
        }
    }

    void readableInBothThemes() {
        QFETCH(QString, theme);
        QFETCH(bool, save);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(FOLDER_NAME));
        QFile file(dir.filePath(FILE_NAME));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QMainWindow window;
        window.setStyleSheet(styles::mainWindowSheet(theme));
        window.show();
        Seen seen;
        QTimer::singleShot(0, &window, [&seen] { inspect(&seen); });
        prompts::WidgetPrompts real;
        const prompts::FileQuestion q{&window, QStringLiteral("Open"), dir.path(), QStringLiteral("TMX Files (*.tmx)")};
        const prompts::FileAnswer answer = save ? real.getSaveFileName(q) : real.getOpenFileName(q);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(answer.path.isEmpty());  // closed without a choice

        QStringList faults = seen.cutTitles;
        for (const QString& name : {FILE_NAME, FOLDER_NAME})
            if (seen.contrast.value(name) < 4.5)  // missing: 0
                faults << QStringLiteral("%1 at contrast %2").arg(name).arg(seen.contrast.value(name), 0, 'f', 2);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A name typed without a suffix gets the one the program asks for, in the real dialog and
    // alike in the scripted one, and the real dialog's replace question names the final file. The
    // suffix belongs to the first filter: a user who picked another gets the name as typed.
    void defaultSuffix_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");  // a file there before; empty: none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("picked");  // the filter the user picks; empty: the first is left
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("replaceAsked");
        const QString one = QStringLiteral("TMX Files (*.tmx)");
        const QString two = QStringLiteral("TMX Files (*.tmx);;All Files (*)");
        const QString all = QStringLiteral("All Files (*)");
        QTest::newRow("no suffix") << "walk" << "" << one << "" << "walk.tmx" << false;
        QTest::newRow("own suffix kept") << "walk.v2" << "" << one << "" << "walk.v2" << false;
        QTest::newRow("final name exists") << "walk" << "walk.tmx" << one << "" << "walk.tmx" << true;
        QTest::newRow("typed name exists, final does not") << "walk" << "walk" << one << "" << "walk.tmx" << false;
        QTest::newRow("first of two filters") << "walk" << "" << two << "" << "walk.tmx" << false;
        QTest::newRow("other filter picked") << "walk" << "" << two << all << "walk" << false;
        QTest::newRow("other filter picked, name exists") << "walk" << "walk" << two << all << "walk" << true;
    }

    void defaultSuffix() {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(QString, filter);
        QFETCH(QString, picked);
        QFETCH(QString, chosen);
        QFETCH(bool, replaceAsked);
        QTemporaryDir dir;
        if (!existing.isEmpty()) {
            QFile file(dir.filePath(existing));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const prompts::FileQuestion q{nullptr, QStringLiteral("Save File"), dir.path(), filter, QStringLiteral("tmx")};

        QString question;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto close = qScopeGuard([dialog] {  // a failed check must not leave it open
                if (dialog->isVisible()) dialog->reject();
            });
            if (!picked.isEmpty()) {  // the way a user picks it: the filter box, by keyboard
                auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                QVERIFY2(filters, "Qt's own widget dialog");
                filters->setFocus();
                while (filters->currentText() != picked && filters->currentIndex() + 1 < filters->count())
                    QTest::keyClick(filters, Qt::Key_Down);
                QCOMPARE(dialog->selectedNameFilter(), picked);
            }
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY2(edit, "Qt's own widget dialog");
            edit->setText(typed);
            QTimer::singleShot(0, [&question] {  // runs inside the replace question, if one comes
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            static_cast<QDialog*>(dialog)->accept();  // what the Save button does
        });
        prompts::WidgetPrompts real;
        QCOMPARE(real.getSaveFileName(q).path, dir.filePath(chosen));
        QCOMPARE(!question.isEmpty(), replaceAsked);
        if (replaceAsked) QVERIFY2(question.contains(chosen), qPrintable(question));

        test::FakePrompts fake;
        fake.answerSaveFile(dir.filePath(typed), picked);
        QCOMPARE(prompts::current().getSaveFileName(q).path, dir.filePath(chosen));
        QCOMPARE(fake.calls.value(0).defaultSuffix, QStringLiteral("tmx"));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_file_dialogs.moc"
