// The one failure form of the builder's operations that can refuse: what the operation
// made, or the reason why it made nothing. A reason is one line, written for the user, with
// every name in it shown through ShownName.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// What an operation that makes nothing but can refuse returns on success.
struct Done {};

template <typename T = Done>
class [[nodiscard]] Result {
  public:
    static Result Made(T value = T{}) { return Result(std::move(value)); }
    static Result Refused(std::string reason) {
        assert(!reason.empty());
        return Result(std::move(reason), RefusalTag{});
    }

    bool made() const { return value_.has_value(); }
    explicit operator bool() const { return made(); }

    const T& value() const& {
        assert(made());
        return *value_;
    }
    T& value() & {
        assert(made());
        return *value_;
    }
    T&& value() && {
        assert(made());
        return std::move(*value_);
    }

    // Empty when made.
    const std::string& reason() const { return reason_; }

  private:
    struct RefusalTag {};
    explicit Result(T value) : value_(std::move(value)) {}
    Result(std::string reason, RefusalTag) : reason_(std::move(reason)) {}

    std::optional<T> value_;
    std::string reason_;
};
