#pragma once
// Nothing may throw through Qt. Slots, timers and thread bodies are wrapped so that an escaping
// exception is logged as "Uncaught exception" and the program keeps running.

#include "app/core/logger.h"

#include <QThread>
#include <exception>
#include <tuple>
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

namespace detail {

template <typename Fn, typename Tuple, std::size_t... I>
constexpr bool invocablePrefix(std::index_sequence<I...>) {
    return std::is_invocable_v<Fn&, std::tuple_element_t<I, Tuple>...>;
}

// Calls fn with the longest leading run of the arguments it accepts: Qt hands a functor every
// signal argument (and a private tag), while the slot may want fewer.
template <std::size_t N, typename Fn, typename Tuple>
void callWithPrefix(Fn& fn, Tuple& args) {
    if constexpr (invocablePrefix<Fn, Tuple>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            fn(std::get<I>(args)...);
        }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0) callWithPrefix<N - 1>(fn, args);
    }
}

}  // namespace detail

// Wraps a callable for connect(): connect(obj, &Obj::sig, ctx, guard([=] { ... })).
template <typename Fn>
auto guard(Fn fn) {
    return [fn = std::move(fn)](auto&&... args) mutable noexcept {
        runGuarded([&] {
            auto tuple = std::forward_as_tuple(std::forward<decltype(args)>(args)...);
            detail::callWithPrefix<sizeof...(args)>(fn, tuple);
        });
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
