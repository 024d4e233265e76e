#pragma once
// A main window built the way start-up builds it, inside a fresh working directory, with scripted
// prompts, loopback-only network settings and an exit that records instead of ending the process.

#include "mainwindow/main_window.h"
#include "support/core/log_capture.h"
#include "support/core/temp_workdir.h"
#include "support/fake_prompts.h"

#include <QApplication>
#include <memory>

namespace tess::test {

class MainWindowFixture {
public:
    // settingsJson: content of settings/settings.json before the window is built (null: no file).
    explicit MainWindowFixture(const QByteArray& settingsJson = QByteArray("{\"show_license\": false}"));
    ~MainWindowFixture();

    MainWindow& window() { return *m_window; }
    MainWindow* operator->() { return m_window.get(); }

    TempWorkdir workdir;
    LogCapture log;
    FakePrompts prompts;
    QList<int> exitCodes;  // every code a confirmed exit asked the process to end with
    int newInstances = 0;  // how often a restart started the program again

private:
    std::unique_ptr<MainWindow> m_window;
};

// Points every network setting at a closed port on 127.0.0.1.
void useLoopbackNetwork();

}  // namespace tess::test
