#pragma once
// Nothing may throw through Qt. Slots, timers and thread bodies are wrapped so that an escaping
// exception is logged as "Uncaught exception" and the program keeps running.

#include "app/core/logger.h"

#include <QThread>
#include <exception>
#include <type_traits>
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
// The wrapper accepts exactly the argument lists the callable accepts, so Qt hands it the same
// leading run of signal arguments it would hand the bare callable. A wrapper taking any
// arguments would also be handed a private signal's tag, which a queued connection passes as a
// null pointer.
template <typename Fn>
auto guard(Fn fn) {
    return [fn = std::move(fn)]<typename... Args>(Args&&... args) mutable noexcept
        requires std::is_invocable_v<Fn&, Args&&...>
    {
        runGuarded([&] { fn(std::forward<Args>(args)...); });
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
