#include "app/splash_screen.h"
#include "app/startup.h"
#include "app/resources.h"
#include "app/core/settings_record.h"
#include "support/core/temp_workdir.h"

#include <QLabel>
#include <QLockFile>
#include <QtTest>

using namespace tess;

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchWritesTheRecord() {
        test::TempWorkdir wd(false);  // not even the folders exist
        bool first = false;
        QCOMPARE(prepareSettings(&first), QStringLiteral("English"));
        QVERIFY(first);
        const QByteArray bytes = wd.readFile(settings::SETTINGS_FILE);
        QCOMPARE(bytes, QByteArray("{\r\n    \"ui_language\": \"English\"\r\n}"));
        QCOMPARE(bytes.size(), 34);
        QVERIFY(QDir(QStringLiteral("databases")).exists());
        QCOMPARE(translationResource(QStringLiteral("English"), true), QStringLiteral(":locales/en_US.qm"));
    }

    void existingFileIsOnlyRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::newRow("empty object") << QByteArray("{}") << "English";
        QTest::newRow("invalid") << QByteArray("{{") << "English";
        QTest::newRow("array") << QByteArray("[\"ui_language\"]") << "English";
        QTest::newRow("language") << QByteArray("{\"ui_language\": \"English\", \"theme\": \"light\"}") << "English";
        QTest::newRow("other language") << QByteArray("{\"ui_language\": \"Galego\"}") << "Galego";
    }

    void existingFileIsOnlyRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        test::TempWorkdir wd;
        wd.writeFile(settings::SETTINGS_FILE, content);
        bool first = true;
        QCOMPARE(prepareSettings(&first), language);
        QVERIFY(!first);
        QCOMPARE(wd.readFile(settings::SETTINGS_FILE), content);
        QCOMPARE(translationResource(language, false), QStringLiteral(":locales/") + language + QStringLiteral(".qm"));
    }

    void secondRunInTheSameFolderIsRefused() {
        test::TempWorkdir wd;
        wd.writeFile(QStringLiteral("databases/tm.db"), "keep");
        auto first = acquireInstanceLock();
        QVERIFY(first);
        QVERIFY(!acquireInstanceLock());
        QCOMPARE(wd.readFile(QStringLiteral("databases/tm.db")), QByteArray("keep"));
        first.reset();  // the first run ends
        QVERIFY(acquireInstanceLock());
    }

    void splashScreen() {
        registerResources();
        SplashScreen splash;
        QCOMPARE(splash.size(), QSize(640, 480));
        QCOMPARE(splash.minimumSize(), QSize(640, 480));
        QCOMPARE(splash.maximumSize(), QSize(640, 480));
        QCOMPARE(splash.windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint) | Qt::Window);
        QCOMPARE(splash.windowTitle(), QStringLiteral("Tessaroven"));
        QCOMPARE(splash.logo->pixmap().size(), QSize(384, 384));
        QVERIFY(splash.label_top->text().isEmpty());
        // The whole window, behind the labels too, is the artwork's background colour.
        const QImage shot = splash.grab().toImage();
        QCOMPARE(shot.pixelColor(5, 5), QColor(QStringLiteral("#262935")));
        QCOMPARE(shot.pixelColor(635, 475), QColor(QStringLiteral("#262935")));
        QVERIFY(!splash.isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
