// Errors as values: a Result<T> holds either a T or the error text that a
// command answers. Exceptions never cross the dispatcher; this is what does.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ledgrin {

// The value of a successful operation that has nothing to give back (JSON null).
struct Unit {
    bool operator==(const Unit&) const = default;
};

struct Error {
    std::string message;
};

inline Error Err(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    using value_type = T;

    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
    template <class U,
              std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                                   !std::is_same_v<std::decay_t<U>, Error> &&
                                   !std::is_same_v<std::decay_t<U>, Result>,
                               int> = 0>
    Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const std::string& error() const { return std::get<1>(v_).message; }
    Error take_error() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, Error> v_;
};

using Status = Result<Unit>;

inline Status Ok() { return Unit{}; }

}  // namespace ledgrin

// Propagate an error out of the enclosing function, which must return some
// Result<...>: `LEDGRIN_TRY(auto id, read_id(x));` or `LEDGRIN_CHECK(step());`.
#define LEDGRIN_CONCAT_INNER(a, b) a##b
#define LEDGRIN_CONCAT(a, b) LEDGRIN_CONCAT_INNER(a, b)
#define LEDGRIN_TRY_IMPL(tmp, decl, expr) \
    auto tmp = (expr);                    \
    if (!tmp.ok()) return std::move(tmp).take_error(); \
    decl = std::move(tmp).value()
#define LEDGRIN_TRY(decl, expr) LEDGRIN_TRY_IMPL(LEDGRIN_CONCAT(ledgrin_try_, __LINE__), decl, expr)
#define LEDGRIN_CHECK(expr)                                         \
    do {                                                            \
        auto ledgrin_check_ = (expr);                               \
        if (!ledgrin_check_.ok()) return std::move(ledgrin_check_).take_error(); \
    } while (0)
