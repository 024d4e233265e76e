/*
 * Carries either a value or an Error out of a function, so callers test ok() before reading either
 * side. Result<T> keeps the two in a variant, while Result<void> needs just an optional error. The
 * implicit constructors let a function return a plain value or makeError(...) directly.
 */
#pragma once
// A value or an error message: how pure code reports failure without dialogs or exceptions.

#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace tess {

struct Error {
    QString message;
    int code = 0;  // origin-specific (SQLite result code, libzip error, ...); 0 when none
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    // On a failed result std::get throws std::bad_variant_access.
    T& value() & { return std::get<0>(m_data); }
    const T& value() const& { return std::get<0>(m_data); }
    // Moves the value out of a temporary or std::move'd result instead of copying it.
    T&& value() && { return std::get<0>(std::move(m_data)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(m_data); }
    QString errorMessage() const { return ok() ? QString() : error().message; }

private:
    std::variant<T, Error> m_data;
};

template <>
class [[nodiscard]] Result<void> {
public:
    // Default construction means success.
    Result() = default;
    Result(Error error) : m_error(std::move(error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    // Call this after ok() returned false: dereferencing an empty optional is undefined behaviour.
    const Error& error() const { return *m_error; }
    QString errorMessage() const { return ok() ? QString() : m_error->message; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

inline Error makeError(const QString& message, int code = 0) { return Error{message, code}; }

}  // namespace tess
