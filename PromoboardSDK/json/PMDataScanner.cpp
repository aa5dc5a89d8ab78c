#include "PromoboardSDK/json/PMDataScanner.h"

#include <charconv>

namespace {

constexpr PMByteSet kNumberBytes("0123456789eE-+.");
constexpr PMByteSet kWhitespaceBytes(" \t\n\v\f\r");

// The whole of `text` as a number of type T, or nothing when any of it is
// left over or the value is out of T's range.
template <class T>
std::optional<T> wholeNumberOf(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<fnd::Value> realNumberFrom(std::string_view text)
{
    if (auto real = wholeNumberOf<double>(text))
        return fnd::Value(*real);
    return std::nullopt;
}

// Base 10 always: the C library's base 0 would read a leading 0 as octal
// ("010" as 8) and stop at an exponent ("1e3" as 1).
std::optional<fnd::Value> integerNumberFrom(std::string_view text)
{
    if (text.starts_with('-')) {
        if (auto signedValue = wholeNumberOf<int64_t>(text))
            return fnd::Value(*signedValue);
        return std::nullopt;
    }
    // From 2^63 up the value is of the unsigned kind, exact.
    if (auto unsignedValue = wholeNumberOf<uint64_t>(text))
        return fnd::Value(*unsignedValue);
    return std::nullopt;
}

}  // namespace

void PMDataScanner::setData(fnd::Data data)
{
    data_ = std::move(data);
    current_ = 0;
}

uint8_t PMDataScanner::scanCharacter()
{
    if (isAtEnd())
        return 0;
    return data_[current_++];
}

bool PMDataScanner::scanCharacter(uint8_t character)
{
    if (isAtEnd() || data_[current_] != character)
        return false;
    ++current_;
    return true;
}

std::string_view PMDataScanner::textAt(size_t begin, size_t end) const
{
    return {reinterpret_cast<const char*>(data_.data()) + begin, end - begin};
}

bool PMDataScanner::scanString(std::string_view text, std::string* into)
{
    if (text.empty() || bytesRemaining() < text.size() || textAt(current_, current_ + text.size()) != text)
        return false;
    current_ += text.size();
    if (into)
        *into = text;
    return true;
}

bool PMDataScanner::scanRun(const PMByteSet& set, bool members, std::string* into)
{
    size_t end = current_;
    while (end < data_.size() && set.contains(data_[end]) == members)
        ++end;
    if (end == current_)
        return false;
    if (into)
        *into = textAt(current_, end);
    current_ = end;
    return true;
}

bool PMDataScanner::scanUpToString(std::string_view text, std::string* into)
{
    const std::string_view rest = textAt(current_, data_.size());
    const size_t found = text.empty() ? std::string_view::npos : rest.find(text);
    const size_t length = found == std::string_view::npos ? rest.size() : found;
    if (length == 0)
        return false;
    if (into)
        *into = rest.substr(0, length);
    current_ += length;
    return true;
}

std::string_view PMDataScanner::numberRun() const
{
    size_t end = current_;
    while (end < data_.size() && kNumberBytes.contains(data_[end]))
        ++end;
    return textAt(current_, end);
}

bool PMDataScanner::scanNumberRun(bool alwaysReal, fnd::Value* into)
{
    const std::string_view run = numberRun();
    if (run.empty())
        return false;
    const bool real = alwaysReal || run.find_first_of(".eE") != std::string_view::npos;
    std::optional<fnd::Value> number = real ? realNumberFrom(run) : integerNumberFrom(run);
    if (!number)
        return false;
    if (into)
        *into = std::move(*number);
    current_ += run.size();
    return true;
}

bool PMDataScanner::scanDataOfLength(size_t length, fnd::Data* into)
{
    if (bytesRemaining() < length)
        return false;
    if (into)
        into->assign(data_.begin() + static_cast<ptrdiff_t>(current_),
                     data_.begin() + static_cast<ptrdiff_t>(current_ + length));
    current_ += length;
    return true;
}

void PMDataScanner::skipWhitespace()
{
    while (current_ < data_.size() && kWhitespaceBytes.contains(data_[current_]))
        ++current_;
}

std::string PMDataScanner::remainingString() const { return std::string(textAt(current_, data_.size())); }

fnd::Data PMDataScanner::remainingData() const
{
    return fnd::Data(data_.begin() + static_cast<ptrdiff_t>(current_), data_.end());
}
