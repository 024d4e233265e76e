#pragma once
// The application object. Its notify() is the last net under every event, timer and queued slot:
// an exception that escapes one is logged as "Uncaught exception" and the program keeps running.

#include <QApplication>

namespace tess {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tess
