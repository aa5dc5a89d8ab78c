#pragma once

#include "facebook/core/FCGraphObjectProtocol.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

class FCGraphObjectArray;
class FCGraphValue;

// The shape of a property message: "name" reads the key "name", "setName:"
// stores under "name"; anything else is neither.
enum class FCGraphObjectImplType { None, Getter, Setter };

// What perform refuses: a message that is neither a property nor one of the
// object's own.
inline constexpr const char* FCGraphObjectErrorDomain = "com.vorteska.fcclient.graphobject";

// A Graph reply's JSON object, readable by key or by property message. It is
// a handle: copies share one table, which holds a top-level copy of the
// dictionary it wraps. Nested dictionaries and arrays are wrapped when first
// read and the wrapper is stored back, so the next read returns the same
// wrapper and a change through it shows in this object. Main thread only.
class FCGraphObject {
public:
    // A new, empty graph object.
    FCGraphObject();
    explicit FCGraphObject(fnd::Value::Dictionary dictionary);  // initWrappingDictionary
    static FCGraphObject graphObject() { return FCGraphObject(); }
    static FCGraphObject graphObjectWrappingDictionary(fnd::Value::Dictionary dictionary)
    {
        return FCGraphObject(std::move(dictionary));
    }
    // A dictionary becomes a graph object and an array a graph object array;
    // a wrapper is returned itself, anything else unchanged.
    static FCGraphValue graphObjectWrappingObject(const FCGraphValue& object);
    // The same non-null object, or both with equal string "id"s (a numeric
    // id never matches).
    static bool isGraphObjectID(const FCGraphValue& a, const FCGraphValue& sameAs);
    static FCGraphObjectImplType inferredImplTypeForSelector(std::string_view messageName);
    // Whether a graph object can answer every message of the protocol by
    // its shape alone (only required getters and setters, adopted protocols
    // likewise); with the check, the protocol must also adopt FCGraphObject.
    static bool isProtocolImplementationInferable(const FCProtocol& protocol, bool checkFBGraphObjectAdoption);

    size_t count() const;
    // The value under the key (null when missing), wrapped on first read.
    FCGraphValue objectForKey(std::string_view key) const;
    void setObject(FCGraphValue value, std::string_view key) const;
    void removeObjectForKey(std::string_view key) const;
    // The keys in order, after wrapping every value.
    std::vector<std::string> keyEnumerator() const;
    bool respondsToSelector(std::string_view messageName) const;
    bool conformsToProtocol(const FCProtocol& protocol) const;
    // A property message: a getter answers objectForKey(name), a setter
    // "setName:" stores its one argument under "name" and answers null.
    fnd::Result<FCGraphValue> perform(std::string_view messageName, std::span<const FCGraphValue> args = {}) const;

    // Typed reads: absent for a missing key or a value of another type. A
    // real reads integers too; an integer reads only integers.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<int64_t> integerForKey(std::string_view key) const;
    std::optional<double> realForKey(std::string_view key) const;
    std::optional<FCGraphObjectArray> arrayForKey(std::string_view key) const;
    std::optional<FCGraphObject> dictionaryForKey(std::string_view key) const;

    // The contents, nested wrappers unwrapped.
    fnd::Value value() const;
    // Two handles of the same table.
    bool isSameObject(const FCGraphObject& other) const { return table_ == other.table_; }

private:
    struct Table;
    std::shared_ptr<Table> table_;
};

// A Graph reply's JSON array, wrapped like FCGraphObject wraps a dictionary.
// Reading an index out of range answers null; changing one answers false.
class FCGraphObjectArray {
public:
    FCGraphObjectArray();
    explicit FCGraphObjectArray(fnd::Value::Array array);  // initWrappingArray

    size_t count() const;
    FCGraphValue objectAtIndex(size_t index) const;
    // The elements in order (reversed), after wrapping every one.
    std::vector<FCGraphValue> objectEnumerator() const;
    std::vector<FCGraphValue> reverseObjectEnumerator() const;
    bool insertObject(FCGraphValue value, size_t index) const;
    bool removeObjectAtIndex(size_t index) const;
    void addObject(FCGraphValue value) const;
    bool removeLastObject() const;
    bool replaceObjectAtIndex(size_t index, FCGraphValue value) const;

    std::optional<std::string> stringAtIndex(size_t index) const;
    std::optional<int64_t> integerAtIndex(size_t index) const;
    std::optional<double> realAtIndex(size_t index) const;
    std::optional<FCGraphObjectArray> arrayAtIndex(size_t index) const;
    std::optional<FCGraphObject> dictionaryAtIndex(size_t index) const;

    fnd::Value value() const;
    bool isSameObject(const FCGraphObjectArray& other) const { return elements_ == other.elements_; }

private:
    std::shared_ptr<std::vector<FCGraphValue>> elements_;
};

// One value inside a graph object: a plain value (which may still be an
// unwrapped dictionary or array), a graph object or a graph object array.
class FCGraphValue {
public:
    FCGraphValue() = default;
    FCGraphValue(fnd::Value value) : storage_(std::move(value)) {}
    FCGraphValue(FCGraphObject object) : storage_(std::move(object)) {}
    FCGraphValue(FCGraphObjectArray array) : storage_(std::move(array)) {}
    // Anything a plain value is made from ("text", 12, true, nullptr).
    template <class T>
    requires(std::is_constructible_v<fnd::Value, T&&> && !std::is_same_v<std::remove_cvref_t<T>, fnd::Value>)
        FCGraphValue(T&& value)
        : storage_(fnd::Value(std::forward<T>(value)))
    {
    }

    // Null for a wrapper.
    const fnd::Value* plainValue() const { return std::get_if<fnd::Value>(&storage_); }
    fnd::Value* plainValue() { return std::get_if<fnd::Value>(&storage_); }
    const FCGraphObject* graphObject() const { return std::get_if<FCGraphObject>(&storage_); }
    const FCGraphObjectArray* graphObjectArray() const { return std::get_if<FCGraphObjectArray>(&storage_); }
    bool isNull() const { return plainValue() && plainValue()->isNull(); }
    // The contents as a plain value, wrappers unwrapped.
    fnd::Value value() const;
    // The same wrapper (never true for plain values).
    bool isSameObject(const FCGraphValue& other) const;

private:
    std::variant<fnd::Value, FCGraphObject, FCGraphObjectArray> storage_;
};
