/*
 * Wraps Qt's event delivery in a catch-all: a handler that throws is reported, and its event
 * counts as not handled.
 */
#include "app/application.h"

#include "app/core/logger.h"

namespace tess {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUncaughtException(std::current_exception());
        return false;
    }
}

}  // namespace tess
