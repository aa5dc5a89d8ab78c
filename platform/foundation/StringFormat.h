#pragma once

#include "foundation/Value.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace fnd {

// One argument of a format call, captured with its type so that the format
// can be checked against it at run time. Text arguments are borrowed, so a
// FormatArg must not outlive the call it is made for (format() takes care of
// that).
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text, NullText, Value, Pointer };

    // Integers narrower than int are widened as C widens them, so a negative
    // char prints in hex as the 32-bit value it would be in C.
    template <class T>
    requires std::signed_integral<T> FormatArg(T v)
        : kind_(Kind::Signed), signed_(v), bytes_(std::max(sizeof(T), sizeof(int)))
    {
    }
    template <class T>
    requires std::unsigned_integral<T> FormatArg(T v)
        : kind_(Kind::Unsigned), unsigned_(v), bytes_(std::max(sizeof(T), sizeof(int)))
    {
    }
    // An enumerator prints as its number, as it does in C.
    template <class T>
    requires std::is_enum_v<T> FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    template <class T>
    requires std::floating_point<T> FormatArg(T v) : kind_(Kind::Real), real_(static_cast<double>(v)) {}
    FormatArg(const char* s) : kind_(s ? Kind::Text : Kind::NullText), text_(s ? s : "") {}
    FormatArg(std::nullptr_t) : kind_(Kind::NullText) {}
    // Strings and Values are taken only as themselves: a conversion on the way
    // in would make a temporary that dies before the text is formatted.
    template <class T>
    requires(std::same_as<T, std::string> || std::same_as<T, std::string_view>) FormatArg(const T& s)
        : kind_(Kind::Text), text_(s)
    {
    }
    template <class T>
    requires std::same_as<T, fnd::Value> FormatArg(const T& v) : kind_(Kind::Value), value_(&v) {}
    // Any other pointer prints with %p.
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) FormatArg(T* p)
        : kind_(Kind::Pointer), pointer_(reinterpret_cast<uintptr_t>(p))
    {
    }

    Kind kind() const { return kind_; }
    int64_t signedValue() const { return signed_; }
    uint64_t unsignedValue() const { return unsigned_; }
    double realValue() const { return real_; }
    std::string_view text() const { return text_; }
    const fnd::Value& value() const { return *value_; }
    uintptr_t pointer() const { return pointer_; }
    // Size in bytes of the integer type passed (how a negative number looks in hex).
    size_t bytes() const { return bytes_; }

private:
    Kind kind_;
    int64_t signed_ = 0;
    uint64_t unsigned_ = 0;
    double real_ = 0;
    std::string_view text_;
    const fnd::Value* value_ = nullptr;
    uintptr_t pointer_ = 0;
    size_t bytes_ = 8;
};

// printf-style formatting as the platform's string formatting does it:
//   %d %i %u %o %x %X %c %C %s %f %F %e %E %g %G %a %A %p %% and %@,
//   with positions (%2$@), flags (- + space # 0), width and precision
//   (digits or *), and the length modifiers hh h l ll q L j z t (for hh and h
//   the number is cut to that size, as C does; otherwise the full value of
//   the argument prints, whatever its C++ type).
// %@ prints an object: text as it is, a Value by its description, a number as
// the platform prints a number object (integers plainly, reals in their
// shortest form: 0.5 gives "0.5", 2.0 gives "2"). Width and precision apply
// to %@ and %s too (counted in UTF-16 units for %@, in bytes for %s, which
// never cuts a character in two). %c takes a byte (one above 127 as its
// Latin-1 character, so the result stays UTF-8); %C a UTF-16 unit.
//
// A directive without its argument prints "(null)"; an argument of the wrong
// kind is converted where a number goes to a number (a real given to %d is
// truncated) and otherwise printed as %@ would; an unknown or unfinished
// directive prints as written. Each of these is logged, never undefined.
// %n is refused (logged, prints nothing).
std::string formatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return formatArgs(fmt, list);
}

// A real number as the platform's number object describes it: shortest text
// that reads back to the same value; whole numbers below 1e16 without a
// fraction or exponent.
std::string shortestNumberString(double value);

// The %@ text of a Value: its description, with a real at the top in its
// shortest form.
std::string objectDescription(const fnd::Value& value);

}  // namespace fnd
