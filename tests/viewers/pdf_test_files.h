#pragma once
// PDFs made while a test runs: pages of text lines written with QPdfWriter, a page with a drawing
// and no text, a damaged copy, and a password-protected copy made with the qpdf program.

#include <QFile>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tess::test {

// One page per list, each line drawn on its own baseline; an empty line leaves its baseline empty.
// An empty page list gives a page with a framed box and no text at all.
inline bool writeTextPdf(const QString& path, const QList<QStringList>& pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    painter.setFont(font);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) writer.newPage();
        if (pages[p].isEmpty()) painter.drawRect(40, 40, 200, 120);
        for (qsizetype i = 0; i < pages[p].size(); ++i) painter.drawText(40, 60 + int(i) * 24, pages[p][i]);
    }
    return painter.end();
}

// The qpdf program, or the empty text when it is not installed.
inline QString qpdfProgram() { return QStandardPaths::findExecutable(QStringLiteral("qpdf")); }

// A copy of `input` that opens only with the user password "secret" (AES-256).
inline bool encryptPdf(const QString& input, const QString& output) {
    QProcess qpdf;
    qpdf.start(qpdfProgram(), {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("owner"),
                               QStringLiteral("256"), QStringLiteral("--"), input, output});
    return qpdf.waitForFinished(60000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

// The first `bytes` bytes of `input`: a PDF cut off in the middle, without its cross-reference
// table and trailer.
inline bool truncatePdf(const QString& input, const QString& output, qint64 bytes) {
    QFile in(input);
    QFile out(output);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    return out.write(in.read(bytes)) == qMin(bytes, in.size());
}

}  // namespace tess::test
