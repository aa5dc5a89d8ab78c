#pragma once

#include "foundation/Log.h"
#include "foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace fnd {

// A failure as the platform reports one: a domain, a small integer code and
// a dictionary of details. "NSLocalizedDescription" in the user info is the
// text shown to the user.
struct Error {
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
    // The second line of an alert: why it failed, under the description.
    static constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";

    std::string domain;
    int64_t code = 0;
    Value userInfo;

    static Error make(std::string domain, int64_t code, std::string description)
    {
        Error e{std::move(domain), code, Value::dictionary()};
        e.userInfo.set(kLocalizedDescriptionKey, std::move(description));
        return e;
    }

    // The description from the user info, or a generic text naming domain and code.
    std::string localizedDescription() const;
    bool operator==(const Error&) const = default;
};

// A value or the error that prevented it. A step that needs another step's
// value takes it with FND_TRY (below), which hands an error on unchanged.
template <class T>
class Result {
public:
    Result(T value) : storage_(std::move(value)) {}
    Result(Error error) : storage_(std::move(error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(storage_); }
    const T& value() const& { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(storage_); }

private:
    std::variant<T, Error> storage_;
};

// Success with nothing to return, or an error.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

private:
    std::optional<Error> error_;
};

// The end of a Result whose failure the caller can do nothing about, yet
// must not hide (a leftover file that could not be removed): logs
// "<context>: <the error's description>" when it failed. True on success.
template <class T>
bool logIfFailed(const Result<T>& result, std::string_view context)
{
    if (result)
        return true;
    log(std::string(context) + ": " + result.error().localizedDescription());
    return false;
}

namespace detail {
template <class T>
T takeValue(Result<T>&& result)
{
    return std::move(result).value();
}
inline void takeValue(Result<void>&&) {}
}  // namespace detail

}  // namespace fnd

// Evaluates a Result; on an error, returns that error from the enclosing
// function (whose Result may hold another type), else yields the value
// (nothing, for Result<void>). This is the way a step hands a failure on:
//
//     fnd::Data bytes = FND_TRY(FileManager::readFile(path));
//     FND_TRY(FileManager::writeFileAtomically(path, bytes));
//
// A statement expression (a GCC extension, as clang also has), so that the
// value can be used in place, as in `return parse(FND_TRY(read(path)));`.
#define FND_TRY(expression)                                                                                            \
    ({                                                                                                                 \
        auto fndTryResult = (expression);                                                                              \
        if (!fndTryResult)                                                                                             \
            return fndTryResult.error();                                                                               \
        ::fnd::detail::takeValue(std::move(fndTryResult));                                                             \
    })
