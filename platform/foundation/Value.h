#pragma once

#include "foundation/Date.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fnd {

using Data = std::vector<uint8_t>;

// The one dynamic value of the system: property lists, JSON, user defaults,
// notification user info and archives are all trees of Value.
//
// Numbers follow the platform's number object: a boolean, an integer and a
// real are kept apart (so a property list round trip keeps its type), yet any
// of them reads as any other (a stored float read as an integer truncates, a
// boolean reads as 0 or 1), and numbers compare equal by value. Integers from
// 2^63 up, which a signed 64-bit integer cannot hold, are the one unsigned
// kind; every smaller integer is `Integer`, so a value has one kind only.
class Value {
public:
    // GCC 12 takes the scoped enumerator Data for a second fnd::Data under
    // -Wshadow, though it lives only inside Type and hides nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum class Type { Null, Bool, Integer, UnsignedInteger, Real, String, Data, Date, Array, Dictionary };
#pragma GCC diagnostic pop
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(int64_t{i}) {}
    Value(unsigned i) : storage_(int64_t{i}) {}
    Value(long i) : storage_(int64_t{i}) {}
    Value(long long i) : storage_(int64_t{i}) {}
    Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
    Value(unsigned long long i);
    Value(double d) : storage_(d) {}
    Value(float f) : storage_(double{f}) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(fnd::Data d) : storage_(std::move(d)) {}
    Value(fnd::Date d) : storage_(d) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Dictionary d) : storage_(std::move(d)) {}

    static Value array(std::initializer_list<Value> items = {}) { return Value(Array(items)); }
    static Value dictionary(std::initializer_list<std::pair<const std::string, Value>> items = {})
    {
        return Value(Dictionary(items));
    }

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isUnsignedInteger() const { return type() == Type::UnsignedInteger; }
    bool isNumber() const { return isBool() || isInteger() || isUnsignedInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Number readings; a string is parsed the way the platform's string
    // readings do (leading blanks, an optional sign, digits; else 0). Anything
    // else reads as 0 / NO. Readings saturate at the ends of their range (an
    // unsigned value past 2^63 - 1 reads as that, a negative one as 0).
    bool boolValue() const;
    int64_t integerValue() const;
    uint64_t unsignedIntegerValue() const;
    int intValue() const { return static_cast<int>(integerValue()); }
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }

    // Typed access: a reference to the stored value, or to an empty one of
    // that type when the value is of another type.
    const std::string& string() const;
    const fnd::Data& data() const;
    fnd::Date date() const;
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;
    // Mutable access converts a value of another type into an empty one first.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Dictionary lookups: a missing key (or a non-dictionary) gives null.
    const Value& operator[](std::string_view key) const;
    const Value* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string_view key, Value value);
    void remove(std::string_view key);
    // Array element, or null when out of range.
    const Value& operator[](size_t index) const;
    void append(Value value);
    // Elements of an array or entries of a dictionary; 0 otherwise.
    size_t count() const;

    bool operator==(const Value& other) const;

    // A short human-readable rendering for logs and %@ formatting.
    std::string description() const;

private:
    std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, fnd::Data, fnd::Date, Array, Dictionary>
        storage_;
};

const char* typeName(Value::Type type);

}  // namespace fnd
