#include "table/progress_bar_thread.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tess {

ProgressBarThread::ProgressBarThread(QThread* worker, QWidget* parent) : QDialog(parent), thread(worker) {
    setWindowTitle(QStringLiteral("Progress"));
    setWindowIcon(prompts::windowIcon());
    progress_bar = new QProgressBar(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_bar);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(QStringLiteral("#202229")));
    setPalette(palette);
    progress_bar->setStyleSheet(QStringLiteral(
        "QProgressBar {\n"
        "    color: #F5F5F5;\n"
        "    border-width: 0px;\n"
        "    border-style: solid;\n"
        "    border-color: #000000;\n"
        "    border-radius: 5px;\n"
        "    text-align: center;\n"
        "}\n"
        "QProgressBar::chunk {\n"
        "    background-color: #05B8CC;\n"
        "    border-radius: 5px;\n"
        "}"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    if (worker) {
        // Connected before any caller's own finished() handler, so the flag is set first.
        connect(worker, &QThread::finished, this, [this] { m_workerDone = true; });
        if (worker->metaObject()->indexOfSignal("progress(int)") >= 0)
            connect(worker, SIGNAL(progress(int)), this, SLOT(onProgress(int)));
    }
}

bool ProgressBarThread::workerRunning() const { return thread && thread->isRunning() && !m_workerDone; }

void ProgressBarThread::onProgress(int value) {
    runGuarded([&] { update_progress(value); });
}

void ProgressBarThread::update_progress(int value) {
    logger().info(QStringLiteral("Updating progress to ") + QString::number(value) + QStringLiteral("..."));
    progress_bar->setValue(value);
    // Repaint now rather than when the caller's loop gets round to it.
    QApplication::processEvents();
    logger().info(QStringLiteral("Progress updated."));
}

void ProgressBarThread::reject() {
    if (thread) thread->quit();
    QDialog::reject();
}

void ProgressBarThread::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel) && workerRunning()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProgressBarThread::closeEvent(QCloseEvent* event) {
    // A close that the program asks for (the caller's close() once the worker is done) always
    // goes through; one from the window system waits for the worker.
    if (event->spontaneous() && workerRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace tess
