#include "foundation/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace fnd {

namespace {

const Value kNull;

// The platform's string-to-number readings: skip leading blanks, then parse
// as much of a number as there is; nothing numeric reads as 0.
double parseLeadingDouble(const std::string& s)
{
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r')
        ++begin;
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    return end == begin ? 0.0 : d;
}

int64_t saturatingInteger(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

uint64_t saturatingUnsigned(double d)
{
    if (std::isnan(d) || d <= 0)
        return 0;
    if (d >= 1.8446744073709552e19)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(d);
}

constexpr uint64_t kLargestSigned = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

}  // namespace

Value::Value(unsigned long long i)
{
    if (i > kLargestSigned)
        storage_ = uint64_t{i};
    else
        storage_ = static_cast<int64_t>(i);
}

bool Value::boolValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_);
    case Type::Integer: return std::get<int64_t>(storage_) != 0;
    case Type::UnsignedInteger: return std::get<uint64_t>(storage_) != 0;
    case Type::Real: return std::get<double>(storage_) != 0.0;
    case Type::String: {
        // As the platform reads text: after blanks, "Y", "y", "T" or "t", or
        // a number (sign and leading zeros skipped) that starts with 1 to 9.
        const std::string& s = std::get<std::string>(storage_);
        size_t i = s.find_first_not_of(" \t\n\r");
        if (i == std::string::npos)
            return false;
        if (s[i] == 'Y' || s[i] == 'y' || s[i] == 'T' || s[i] == 't')
            return true;
        if (s[i] == '+' || s[i] == '-')
            ++i;
        while (i < s.size() && s[i] == '0')
            ++i;
        return i < s.size() && s[i] >= '1' && s[i] <= '9';
    }
    default: return false;
    }
}

int64_t Value::integerValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Type::Integer: return std::get<int64_t>(storage_);
    case Type::UnsignedInteger: return static_cast<int64_t>(std::min(std::get<uint64_t>(storage_), kLargestSigned));
    case Type::Real: return saturatingInteger(std::get<double>(storage_));
    case Type::String: return saturatingInteger(parseLeadingDouble(std::get<std::string>(storage_)));
    default: return 0;
    }
}

uint64_t Value::unsignedIntegerValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Type::Integer: return static_cast<uint64_t>(std::max<int64_t>(std::get<int64_t>(storage_), 0));
    case Type::UnsignedInteger: return std::get<uint64_t>(storage_);
    case Type::Real: return saturatingUnsigned(std::get<double>(storage_));
    case Type::String: return saturatingUnsigned(parseLeadingDouble(std::get<std::string>(storage_)));
    default: return 0;
    }
}

double Value::doubleValue() const
{
    switch (type()) {
    case Type::Bool: return std::get<bool>(storage_) ? 1.0 : 0.0;
    case Type::Integer: return static_cast<double>(std::get<int64_t>(storage_));
    case Type::UnsignedInteger: return static_cast<double>(std::get<uint64_t>(storage_));
    case Type::Real: return std::get<double>(storage_);
    case Type::String: return parseLeadingDouble(std::get<std::string>(storage_));
    default: return 0.0;
    }
}

const std::string& Value::string() const
{
    static const std::string empty;
    const auto* s = std::get_if<std::string>(&storage_);
    return s ? *s : empty;
}

const Data& Value::data() const
{
    static const Data empty;
    const auto* d = std::get_if<Data>(&storage_);
    return d ? *d : empty;
}

Date Value::date() const
{
    const auto* d = std::get_if<Date>(&storage_);
    return d ? *d : Date();
}

const Value::Array& Value::arrayValue() const
{
    static const Array empty;
    const auto* a = std::get_if<Array>(&storage_);
    return a ? *a : empty;
}

const Value::Dictionary& Value::dictionaryValue() const
{
    static const Dictionary empty;
    const auto* d = std::get_if<Dictionary>(&storage_);
    return d ? *d : empty;
}

Value::Array& Value::mutableArray()
{
    if (!isArray())
        storage_ = Array();
    return std::get<Array>(storage_);
}

Value::Dictionary& Value::mutableDictionary()
{
    if (!isDictionary())
        storage_ = Dictionary();
    return std::get<Dictionary>(storage_);
}

const Value* Value::find(std::string_view key) const
{
    const auto* d = std::get_if<Dictionary>(&storage_);
    if (!d)
        return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

const Value& Value::operator[](std::string_view key) const
{
    const Value* v = find(key);
    return v ? *v : kNull;
}

void Value::set(std::string_view key, Value value)
{
    auto& d = mutableDictionary();
    auto it = d.find(key);
    if (it == d.end())
        d.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

void Value::remove(std::string_view key)
{
    if (auto* d = std::get_if<Dictionary>(&storage_)) {
        auto it = d->find(key);
        if (it != d->end())
            d->erase(it);
    }
}

const Value& Value::operator[](size_t index) const
{
    const auto* a = std::get_if<Array>(&storage_);
    return a && index < a->size() ? (*a)[index] : kNull;
}

void Value::append(Value value) { mutableArray().push_back(std::move(value)); }

size_t Value::count() const
{
    if (const auto* a = std::get_if<Array>(&storage_))
        return a->size();
    if (const auto* d = std::get_if<Dictionary>(&storage_))
        return d->size();
    return 0;
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        if (isReal() || other.isReal())
            return doubleValue() == other.doubleValue();
        // The unsigned kind holds only values above every signed one, so it
        // equals no other kind; integerValue() would saturate and blur them.
        if (isUnsignedInteger() || other.isUnsignedInteger())
            return storage_ == other.storage_;
        return integerValue() == other.integerValue();
    }
    return storage_ == other.storage_;
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Null: return "(null)";
    case Type::Bool: return std::get<bool>(storage_) ? "1" : "0";
    case Type::Integer: return std::to_string(std::get<int64_t>(storage_));
    case Type::UnsignedInteger: return std::to_string(std::get<uint64_t>(storage_));
    case Type::Real: {
        std::ostringstream out;
        out.precision(17);
        out << std::get<double>(storage_);
        return out.str();
    }
    case Type::String: return std::get<std::string>(storage_);
    case Type::Data: return "<" + std::to_string(data().size()) + " bytes>";
    case Type::Date: {
        std::ostringstream out;
        out.precision(17);
        out << "<date " << date().timeIntervalSince1970() << ">";
        return out.str();
    }
    case Type::Array: {
        std::string s = "(";
        for (size_t i = 0; i < count(); ++i)
            s += (i ? ", " : "") + (*this)[i].description();
        return s + ")";
    }
    case Type::Dictionary: {
        std::string s = "{";
        for (const auto& [k, v] : dictionaryValue())
            s += k + " = " + v.description() + "; ";
        return s + "}";
    }
    }
    return {};
}

const char* typeName(Value::Type type)
{
    switch (type) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return "bool";
    case Value::Type::Integer: return "integer";
    case Value::Type::UnsignedInteger: return "unsigned integer";
    case Value::Type::Real: return "real";
    case Value::Type::String: return "string";
    case Value::Type::Data: return "data";
    case Value::Type::Date: return "date";
    case Value::Type::Array: return "array";
    case Value::Type::Dictionary: return "dictionary";
    }
    return "unknown";
}

}  // namespace fnd
