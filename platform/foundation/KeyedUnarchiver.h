#pragma once

#include "foundation/Error.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// A class the unarchiver may create, by its archived class name.
struct ArchiveClass {
    std::string name;
    std::function<ArchiveObject(KeyedUnarchiver&)> create;
};

template <class T>
ArchiveClass archiveClass()
{
    return ArchiveClass{T::kArchiveClassName,
                        [](KeyedUnarchiver& coder) -> ArchiveObject { return T::initWithCoder(coder); }};
}

// Reads what KeyedArchiver wrote. Only the classes the caller names can be
// created, each from an object stored under exactly that class name.
//
// A damaged archive is an error, never an empty result: a document that is
// not a property list (truncated, garbled), is not a keyed archive, has
// another version, holds an object of a class not asked for, a field of the
// wrong type, or an object its class refuses. The first problem is kept;
// later reads answer defaults, and finishDecoding reports it.
//
// Typical use:
//   auto presets = KeyedUnarchiver::unarchiveObjectArrayOfClassWithFile<CustomPreset>(path);
//   if (!presets) ... presets.error() ...
class KeyedUnarchiver {
public:
    static Result<KeyedUnarchiver> forReadingWithData(std::span<const uint8_t> data);
    static Result<KeyedUnarchiver> forReadingWithContentsOfFile(std::string_view path);
    // True when a property-list value is the document of a keyed archive.
    static bool isKeyedArchive(const Value& propertyList);

    bool containsValueForKey(std::string_view key) const;
    // Numbers: absent keys give 0 / NO; any stored number is read (an
    // integer as a float, a real truncated to an integer); another type, or
    // a value outside int's range for decodeIntForKey, is damage.
    int decodeIntForKey(std::string_view key);
    int64_t decodeInt64ForKey(std::string_view key);
    float decodeFloatForKey(std::string_view key);
    double decodeDoubleForKey(std::string_view key);
    bool decodeBoolForKey(std::string_view key);
    // nullopt when absent; damage when of another type.
    std::optional<std::string> decodeStringForKey(std::string_view key);
    std::optional<Data> decodeDataForKey(std::string_view key);
    // The value tree stored by encodeValue (or a string or data stored by
    // encodeString / encodeData); null when absent.
    Value decodeValueForKey(std::string_view key);

    template <class T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key)
    {
        return std::static_pointer_cast<T>(decodeObjectOfClasses(key, {archiveClass<T>()}));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> decodeObjectArrayOfClass(std::string_view key)
    {
        std::vector<std::shared_ptr<T>> result;
        for (ArchiveObject& object : decodeObjectArrayOfClasses(key, {archiveClass<T>()}))
            result.push_back(std::static_pointer_cast<T>(std::move(object)));
        return result;
    }
    template <class... T>
    ArchiveItem decodeItemOfClasses(std::string_view key)
    {
        return decodeItemOfClasses(key, {archiveClass<T>()...});
    }
    template <class... T>
    std::vector<ArchiveItem> decodeItemArrayOfClasses(std::string_view key)
    {
        return decodeItemArrayOfClasses(key, {archiveClass<T>()...});
    }
    template <class... T>
    std::map<std::string, ArchiveItem, std::less<>> decodeItemDictionaryOfClasses(std::string_view key)
    {
        return decodeItemDictionaryOfClasses(key, {archiveClass<T>()...});
    }

    // The same with the classes given at run time. An object's class
    // decides what is created; decodeObjectOfClass<T> gives a T or nothing.
    ArchiveObject decodeObjectOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes);
    std::vector<ArchiveObject> decodeObjectArrayOfClasses(std::string_view key,
                                                          const std::vector<ArchiveClass>& classes);
    ArchiveItem decodeItemOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes);
    std::vector<ArchiveItem> decodeItemArrayOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes);
    std::map<std::string, ArchiveItem, std::less<>>
    decodeItemDictionaryOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes);

    // For initWithCoder: marks the archive damaged with a reason.
    void failWithError(std::string reason);
    bool failed() const { return failure_.has_value(); }
    // Success, or the first damage found.
    Result<void> finishDecoding() const;

    // Convenience for one root stored under KeyedArchiver::kRootKey. A
    // missing root is damage too.
    template <class T>
    static Result<std::shared_ptr<T>> unarchiveObjectOfClassWithData(std::span<const uint8_t> data)
    {
        return unarchiveObject<T>(forReadingWithData(data));
    }
    template <class T>
    static Result<std::shared_ptr<T>> unarchiveObjectOfClassWithFile(std::string_view path)
    {
        return unarchiveObject<T>(forReadingWithContentsOfFile(path));
    }
    template <class T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveObjectArrayOfClassWithData(std::span<const uint8_t> data)
    {
        return unarchiveObjectArray<T>(forReadingWithData(data));
    }
    template <class T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveObjectArrayOfClassWithFile(std::string_view path)
    {
        return unarchiveObjectArray<T>(forReadingWithContentsOfFile(path));
    }
    static Result<Value> unarchiveValueWithData(std::span<const uint8_t> data);
    static Result<Value> unarchiveValueWithFile(std::string_view path);

private:
    explicit KeyedUnarchiver(Value document);

    template <class T>
    static Result<std::shared_ptr<T>> unarchiveObject(Result<KeyedUnarchiver> unarchiver)
    {
        if (!unarchiver)
            return unarchiver.error();
        unarchiver->requireRoot();
        auto object = unarchiver->decodeObjectOfClass<T>(KeyedArchiver::kRootKey);
        FND_TRY(unarchiver->finishDecoding());
        return object;
    }
    template <class T>
    static Result<std::vector<std::shared_ptr<T>>> unarchiveObjectArray(Result<KeyedUnarchiver> unarchiver)
    {
        if (!unarchiver)
            return unarchiver.error();
        unarchiver->requireRoot();
        auto objects = unarchiver->decodeObjectArrayOfClass<T>(KeyedArchiver::kRootKey);
        FND_TRY(unarchiver->finishDecoding());
        return objects;
    }
    static Result<Value> unarchiveValue(Result<KeyedUnarchiver> unarchiver);

    void requireRoot();
    const Value* field(std::string_view key) const;
    double decodeNumber(std::string_view key, bool& present);
    ArchiveObject decodeObjectNode(const Value& node, const std::vector<ArchiveClass>& classes);
    ArchiveItem decodeItemNode(const Value& node, const std::vector<ArchiveClass>& classes);

    std::shared_ptr<const Value> document_;  // shared so that the reader can be moved
    const Value* current_ = nullptr;         // the fields of the object being decoded
    size_t depth_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace fnd
