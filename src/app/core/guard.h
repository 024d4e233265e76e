#pragma once
// Nothing may throw through Qt. Slots, timers and thread bodies are wrapped so that an escaping
// exception is logged as "Uncaught exception" and the program keeps running.

#include "app/core/logger.h"

#include <QThread>
#include <exception>
#include <utility>

namespace tess {

// Runs fn, reporting any exception to the uncaught-exception hook. Returns false when it threw.
template <typename Fn>
bool runGuarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        reportUncaughtException(std::current_exception());
        return false;
    }
}

// Wraps a callable for connect(): connect(obj, &Obj::sig, ctx, guard([=] { ... })).
template <typename Fn>
auto guard(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        runGuarded([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

// Base of every worker thread: subclasses implement work(); an exception that escapes it is
// reported and the thread still finishes normally.
class WorkerThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

protected:
    virtual void work() = 0;

private:
    void run() final { runGuarded([this] { work(); }); }
};

}  // namespace tess
