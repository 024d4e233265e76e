// Makes the copies of the built-in pictures that the program carries: each image of the resource
// list scaled down from its 512 px drawing to the largest size the program shows it at, so that
// start-up decodes a few KiB per icon instead of a MiB. The build runs this for the application;
// the drawings under assets/ stay the masters.
//
//   tool_scale_images <assets/resources.qrc> <output folder>
//
// Writes the scaled PNGs under the output folder at the paths the list names, and the list itself
// beside them, for the resource compiler.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace {

// Tool-bar and button icons are shown at 16 to 32 px (64 covers a screen of twice the density);
// the logos at up to 384 px (the splash artwork and the home page's mark).
int targetSize(const QString& path) { return path.startsWith(QLatin1String("logos/")) ? 384 : 64; }

// The one colour of every visible pixel, when there is only one.
bool singleInk(const QImage& argb, QRgb& ink) {
    bool found = false;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            const QRgb rgb = line[x] & 0xFFFFFF;
            if (found && rgb != ink) return false;
            ink = rgb;
            found = true;
        }
    }
    return found;
}

// Scales with area averaging. A glyph of one colour keeps exactly that colour in every visible
// pixel; only its coverage (alpha) is averaged, so no rounding tints the edges.
QImage scaled(const QImage& source, int size) {
    if (source.width() <= size && source.height() <= size) return source;
    if (!source.hasAlphaChannel())
        return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    if (!singleInk(argb, ink)) return out;
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) line[x] = qAlpha(line[x]) == 0 ? 0 : (ink | (QRgb(qAlpha(line[x])) << 24));
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool scaleOne(const QString& from, const QString& to, int size) {
    QImage image(from);
    if (image.isNull()) return false;
    image = scaled(image, size);
    QDir().mkpath(QFileInfo(to).absolutePath());
    QSaveFile file(to);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resources.qrc> <output folder>\n", argv[0]);
        return 2;
    }
    const QString qrcPath = QString::fromLocal8Bit(argv[1]);
    const QDir sourceDir = QFileInfo(qrcPath).absoluteDir();
    const QDir outDir(QString::fromLocal8Bit(argv[2]));
    QFile qrc(qrcPath);
    if (!qrc.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray list = qrc.readAll();
    static const QRegularExpression file(QStringLiteral(">([^<>]+\\.png)</file>"));
    int count = 0;
    for (auto it = file.globalMatch(QString::fromUtf8(list)); it.hasNext(); ++count) {
        const QString path = it.next().captured(1);
        if (!scaleOne(sourceDir.filePath(path), outDir.filePath(path), targetSize(path))) {
            std::fprintf(stderr, "cannot scale %s\n", qPrintable(path));
            return 1;
        }
    }
    if (count == 0 || !writeFile(outDir.filePath(QFileInfo(qrcPath).fileName()), list)) {
        std::fprintf(stderr, "no images written\n");
        return 1;
    }
    return 0;
}
