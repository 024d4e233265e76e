/*
 * Checks the pictures built into the program against the drawings under assets/ that they were
 * scaled from, and the window icon, which is read from the working directory. One list of names
 * drives the data tables: each name becomes a resource path, and dropping the colon of that path
 * gives the drawing in the source tree. Shape and colour are judged pixel by pixel, at full size
 * on the drawings and at the carried size on the resources. Resources have to be registered before
 * a path starting with a colon is opened, so that happens once before the first test.
 */
#include "app/prompts.h"
#include "app/resources.h"
#include "support/core/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// Every picture the program names, without folder and extension.
const QStringList& imageNames() {
    // A trailing underscore marks the active variant of the name before it, and the data tables
    // sort names by it: "home" with "home_" goes to variantsDifferOnlyInColour(), while "about",
    // which has no partner, goes to singleImagesHaveTheirColour(). A new image needs its name here
    // and a higher count in collectionHoldsExactlyTheImages().
    static const QStringList names = {
        "about", "add_row", "add_row_", "aligner", "aligner_", "automatic_translation", "automatic_translation_",
        "check_connection_off", "check_connection_on", "clear_table", "clear_table_", "contract", "copy_rows",
        "copy_rows_", "copy_source_to_target", "copy_source_to_target_", "create_table", "create_table_", "donate",
        "edit_language_codes", "edit_language_codes_", "email", "exit", "expand", "export", "export_", "eye",
        "eye-off", "find_and_replace", "find_and_replace_", "grammar_checker", "grammar_checker_", "home", "home_",
        "import_termbase", "import_termbase_", "import_translation_memory", "import_translation_memory_",
        "instagram", "license_agreement", "link", "link_", "linkedin", "minimize", "move_line_down",
        "move_line_down_", "move_line_up", "move_line_up_", "nmt", "nmt_", "open_source_and_target_files",
        "open_source_and_target_files_", "open_source_file", "open_source_file_", "open_source_target_files",
        "open_source_target_files_", "pdf_reader", "pdf_reader_", "pm", "pm_", "preview", "preview_",
        "remove_row", "remove_row_", "save_as_tbx", "save_as_tbx_", "save_as_tmx", "save_as_tmx_",
        "save_as_txt", "save_as_txt_", "search_text", "search_text_", "settings", "settings_", "shortcuts",
        "sort_alpha", "sort_alpha_", "stats", "stats_", "system_info", "system_info_", "termbase", "termbase_",
        "translation_table", "translation_table_", "unlink", "unlink_", "updates", "user_guide", "user_guide_",
        "website", "youtube"};
    return names;
}

QStringList allPaths() {
    QStringList paths = {QStringLiteral(":assets/logos/logo.png"), QStringLiteral(":assets/logos/splash.png")};
    // No slash follows the colon: masterOf() cuts just that one character, so
    // ":assets/images/home.png" becomes "assets/images/home.png" below the source directory.
    // everyPathResolves() tries the spelling with the slash as well.
    for (const QString& n : imageNames()) paths << QStringLiteral(":assets/images/%1.png").arg(n);
    return paths;
}

// Expects a name without the trailing underscore. "home_" would match no case and fall through to
// the light grey at the end, so callers use kAccent for active variants.
QColor plainColour(const QString& name) {
    if (name == QLatin1String("home")) return QColor(0xDE, 0x52, 0x46);
    if (name == QLatin1String("aligner") || name == QLatin1String("nmt") || name == QLatin1String("grammar_checker") ||
        name == QLatin1String("pdf_reader"))
        return QColor(0xFF, 0xC0, 0xCB);
    if (name == QLatin1String("copy_rows")) return QColor(0xED, 0xED, 0xED);
    // The same value as kAccent, although this name has no underscore; "check_connection_off"
    // takes the default grey.
    if (name == QLatin1String("check_connection_on")) return QColor(0x8B, 0xE9, 0xFD);
    return QColor(0xF5, 0xF5, 0xF5);
}

const QColor kAccent(0x8B, 0xE9, 0xFD);

// The drawing under assets/ that a resource path was made from (at 512 x 512).
QString masterOf(const QString& path) { return QStringLiteral(TESS_SOURCE_DIR "/") + path.mid(1); }

// The artwork as drawn: the master of a resource path.
QImage load(const QString& path) { return QImage(masterOf(path)).convertToFormat(QImage::Format_ARGB32); }

// The program carries each image scaled to the largest size it is shown at: 16 to 32 px icons
// (twice that for dense screens), logos at up to 384 px.
QSize shownSize(const QString& path) { return path.contains(QLatin1String("/logos/")) ? QSize(384, 384) : QSize(64, 64); }

// Pixels of a single-colour pictogram: every pixel that shows at all must carry the colour, and
// the glyph must not be empty (at least `minOpaque` fully opaque pixels).
void verifyInk(const QImage& img, const QColor& colour, const QString& what, int minOpaque = 2000) {
    // Rows are read as 32-bit pixels, so the image must be in a format such as ARGB32, to which
    // the callers convert. The colour must not be premultiplied: at alpha 128 a premultiplied 0xF5
    // would be stored as about 0x7B, and every soft edge would count as a wrong colour. A failure
    // here returns only from this helper; the calling test is marked failed but runs on.
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // A fully transparent pixel shows nothing, so whatever colour it stores is ignored.
            if (qAlpha(line[x]) == 0) continue;
            // The mask drops alpha, so a half-covered edge pixel must match the colour as exactly
            // as a solid one.
            if ((line[x] & 0xFFFFFF) != (colour.rgb() & 0xFFFFFF))
                QFAIL(qPrintable(QStringLiteral("%1: pixel %2,%3 is %4, not %5")
                                     .arg(what).arg(x).arg(y)
                                     .arg(QColor(line[x]).name(), colour.name())));
            if (qAlpha(line[x]) == 255) ++opaque;
        }
    }
    // Without this count an empty image would pass, as the loop would find no pixel to object to.
    QVERIFY2(opaque > minOpaque, qPrintable(what + QStringLiteral(": the glyph is (nearly) empty")));
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { tess::registerResources(); }

    void collectionHoldsExactlyTheImages() {
        tess::registerResources();  // a second registration changes nothing
        // Comparing whole lists catches a missing file as well as an extra one. Both are sorted
        // with the extension on, because it changes the order: "eye" sorts before "eye-off", but
        // "eye-off.png" before "eye.png".
        QStringList images = QDir(QStringLiteral(":/assets/images")).entryList(QDir::Files);
        QStringList expected;
        for (const QString& n : imageNames()) expected << n + QStringLiteral(".png");
        images.sort();
        expected.sort();
        QCOMPARE(images, expected);
        // The fixed number catches an image dropped from both the collection and the list, which
        // the comparison above would accept.
        QCOMPARE(images.size(), 92);
        QStringList logos = QDir(QStringLiteral(":/assets/logos")).entryList(QDir::Files);
        logos.sort();
        QCOMPARE(logos, (QStringList{QStringLiteral("logo.png"), QStringLiteral("splash.png")}));
    }

    void everyPathResolves_data() {
        QTest::addColumn<QString>("path");
        for (const QString& p : allPaths()) QTest::newRow(qPrintable(p)) << p;
    }
    void everyPathResolves() {
        QFETCH(QString, path);
        const QImage img(path);
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), shownSize(path));
        // 8 bits per channel; only the splash artwork has no alpha channel.
        const bool splash = path.endsWith(QLatin1String("splash.png"));
        QCOMPARE(img.format(), splash ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        if (!splash) QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        // Its master is the 512 x 512 drawing, in the same format.
        const QImage master(masterOf(path));
        QCOMPARE(master.size(), QSize(512, 512));
        QCOMPARE(master.format(), img.format());

        // Turns ":assets/images/home.png" into ":/assets/images/home.png"; both spellings must
        // give the same image.
        QString rooted = path;
        rooted.insert(1, QLatin1Char('/'));
        QCOMPARE(QImage(rooted), img);

        // Drawn as the program draws it: through an icon, at a tool-bar size.
        const QPixmap small = QIcon(path).pixmap(24, 24);
        // An icon may return a smaller pixmap than asked for but does not enlarge its source. The
        // carried images are square and larger than 24 px, so exactly 24 x 24 is due.
        QVERIFY(!small.isNull());
        QCOMPARE(small.size(), QSize(24, 24));
    }

    void splashIsOpaqueOnItsBackground() {
        const QImage img(masterOf(QStringLiteral(":assets/logos/splash.png")));
        QVERIFY(!img.hasAlphaChannel());
        const QRgb back = qRgb(0x26, 0x29, 0x35);
        for (QPoint corner : {QPoint(0, 0), QPoint(511, 0), QPoint(0, 511), QPoint(511, 511)})
            QCOMPARE(QColor(img.pixel(corner)).name(), QColor(back).name());
        // The mark and the name are drawn in white on it.
        int white = 0;
        // Each comparison adds 0 or 1, and only pure white counts, so blended edge pixels are left
        // out. The limit of 5000 is about 2% of the 262144 pixels.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) white += img.pixel(x, y) == qRgb(255, 255, 255);
        QVERIFY(white > 5000);
    }

    void logoIsTheMarkOnALightDisc() {
        const QImage img = load(QStringLiteral(":assets/logos/logo.png"));
        for (QPoint corner : {QPoint(0, 0), QPoint(511, 0), QPoint(0, 511), QPoint(511, 511)})
            QCOMPARE(qAlpha(img.pixel(corner)), 0);
        int disc = 0, mark = 0;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                const QRgb px = img.pixel(x, y);
                // Only solid pixels are counted, which leaves out the soft rim of the disc.
                if (qAlpha(px) != 255) continue;
                disc += (px & 0xFFFFFF) == 0xF5F5F5;
                mark += (px & 0xFFFFFF) == 0x282A36;
            }
        }
        // Of 262144 pixels, the disc colour must fill more than about 38% and the mark more than
        // about 4%.
        QVERIFY(disc > 100000);
        QVERIFY(mark > 10000);
    }

    // The active variant is the same glyph in the accent colour.
    void variantsDifferOnlyInColour_data() {
        QTest::addColumn<QString>("name");
        // The row is labelled with the variant, "home_", but carries the plain name, "home", from
        // which the test builds both paths.
        for (const QString& n : imageNames())
            if (n.endsWith(QLatin1Char('_'))) QTest::newRow(qPrintable(n)) << n.chopped(1);
    }
    void variantsDifferOnlyInColour() {
        QFETCH(QString, name);
        const QImage plain = load(QStringLiteral(":assets/images/%1.png").arg(name));
        const QImage active = load(QStringLiteral(":assets/images/%1_.png").arg(name));
        QVERIFY(!plain.isNull() && !active.isNull());
        // Equal alpha at every pixel means equal shape, soft edges included; colour is left to
        // verifyInk() below. The bound of 512 relies on the drawing size that everyPathResolves()
        // checks.
        for (int y = 0; y < 512; ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(active.constScanLine(y));
            for (int x = 0; x < 512; ++x)
                if (qAlpha(a[x]) != qAlpha(b[x])) QFAIL(qPrintable(QStringLiteral("shapes differ at %1,%2").arg(x).arg(y)));
        }
        verifyInk(plain, plainColour(name), name);
        verifyInk(active, kAccent, name + QLatin1Char('_'));
    }

    void singleImagesHaveTheirColour_data() {
        QTest::addColumn<QString>("name");
        // Takes the names that variantsDifferOnlyInColour() does not reach, so between them the
        // two tests check the ink of every drawing in the list.
        for (const QString& n : imageNames())
            if (!n.endsWith(QLatin1Char('_')) && !imageNames().contains(n + QLatin1Char('_')))
                QTest::newRow(qPrintable(n)) << n;
    }
    void singleImagesHaveTheirColour() {
        QFETCH(QString, name);
        verifyInk(load(QStringLiteral(":assets/images/%1.png").arg(name)), plainColour(name), name);
    }

    // Scaling averages only a glyph's coverage: every visible pixel of the carried icon keeps the
    // exact colour of its drawing, and the active variant keeps the plain one's shape.
    void scaledGlyphsKeepTheirColour_data() {
        QTest::addColumn<QString>("name");
        for (const QString& n : imageNames()) QTest::newRow(qPrintable(n)) << n;
    }
    void scaledGlyphsKeepTheirColour() {
        QFETCH(QString, name);
        const QString path = QStringLiteral(":assets/images/%1.png").arg(name);
        const QColor colour = name.endsWith(QLatin1Char('_')) ? kAccent : plainColour(name);
        // The carried icon has 1/64 of the drawing's area (64 x 64 against 512 x 512), so 2000
        // solid pixels shrink to about 31. The default minimum would be far too high here.
        verifyInk(QImage(path).convertToFormat(QImage::Format_ARGB32), colour, name, 20);
        // Plain names are done after the colour check. Only a variant goes on, so each pair is
        // compared once.
        if (!name.endsWith(QLatin1Char('_')) || !imageNames().contains(name.chopped(1))) return;
        const QImage plain = QImage(QStringLiteral(":assets/images/%1.png").arg(name.chopped(1))).convertToFormat(QImage::Format_ARGB32);
        const QImage active = QImage(path).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) QCOMPARE(qAlpha(plain.pixel(x, y)), qAlpha(active.pixel(x, y)));
    }

    void connectionImagesDifferInShape() {
        // The off image is the on image struck through, not only another colour.
        const QImage off = load(QStringLiteral(":assets/images/check_connection_off.png"));
        const QImage on = load(QStringLiteral(":assets/images/check_connection_on.png"));
        int differing = 0;
        // Counts pixels visible in just one of the two images. A pixel that shows in both adds
        // nothing, however much its colour or opacity differs.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) differing += (qAlpha(off.pixel(x, y)) == 0) != (qAlpha(on.pixel(x, y)) == 0);
        QVERIFY(differing > 5000);
    }

    void windowIconLoadsFromTheWorkingDirectory() {
        tess::test::TempWorkdir dir;
        dir.installAppData();
        const QIcon icon = tess::prompts::windowIcon();
        QVERIFY(!icon.isNull());
        // Windows share one decoded icon.
        QCOMPARE(tess::prompts::windowIcon().cacheKey(), icon.cacheKey());
        // Other sizes may be present too; only these five are required.
        const QList<QSize> sizes = icon.availableSizes();
        for (int s : {16, 32, 48, 64, 256}) QVERIFY2(sizes.contains(QSize(s, s)), qPrintable(QString::number(s)));
        const QImage big = icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(big.size(), QSize(256, 256));
        QCOMPARE(qAlpha(big.pixel(0, 0)), 0);
        // A point near the top centre, where the light disc should show. The unsigned suffix
        // matches the type of the masked pixel.
        QCOMPARE(big.pixel(128, 20) & 0xFFFFFF, 0xF5F5F5u);
    }

    void otherWorkingDirectoryHasNoWindowIconButAllImages() {
        {
            // The icon is first loaded successfully and its directory then goes out of scope, so
            // the second half shows that an icon shared from earlier calls is not handed out where
            // there is no icon file.
            tess::test::TempWorkdir withIcon;
            withIcon.installAppData();
            QVERIFY(!tess::prompts::windowIcon().availableSizes().isEmpty());
        }
        tess::test::TempWorkdir dir;
        const QIcon icon = tess::prompts::windowIcon();
        // Looks at what the icon can draw, not at isNull(): it must offer no size and yield no
        // pixmap.
        QVERIFY(icon.availableSizes().isEmpty());
        QVERIFY(icon.pixmap(32, 32).isNull());
        QVERIFY(!QImage(QStringLiteral(":assets/images/home.png")).isNull());
    }

    void windowIconFileInTheSourceTree() {
        const QString path = QStringLiteral(TESS_SOURCE_DIR "/assets/icons/logo.ico");
        // Tested on its own so that a missing file fails differently from one that cannot be
        // loaded as an icon.
        QVERIFY(QFile::exists(path));
        QVERIFY(!QIcon(path).isNull());
    }
};

// QPixmap and QIcon need a GUI application object, which this main creates and a guiless one would
// not.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
