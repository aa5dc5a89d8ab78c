#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

class KeyedArchiver;
class KeyedUnarchiver;

// A class whose objects can be kept in a keyed archive. Besides these two
// members, a class T that is to be decoded provides
//
//   static constexpr const char* kArchiveClassName = "CustomPreset";
//   static std::shared_ptr<T> initWithCoder(KeyedUnarchiver& coder);
//
// initWithCoder reads its fields by key (absent keys read as 0 / NO /
// nullopt / null, keys it does not know are ignored) and returns null, or
// calls coder.failWithError, when what it finds is unusable.
class Archivable {
public:
    virtual ~Archivable() = default;
    virtual std::string archiveClassName() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
};

using ArchiveObject = std::shared_ptr<Archivable>;

// One element of a collection that mixes plain values and archived objects
// (the effect history holds both effect entries and presets).
struct ArchiveItem {
    Value value;           // used when object is null
    ArchiveObject object;  // an archived object, or null for a plain value

    ArchiveItem() = default;
    ArchiveItem(Value v) : value(std::move(v)) {}
    ArchiveItem(ArchiveObject o) : object(std::move(o)) {}
    template <class T>
    ArchiveItem(std::shared_ptr<T> o) : object(std::move(o))
    {
    }
    bool isObject() const { return object != nullptr; }
};

// Writes objects into the system's keyed-archive format: a versioned
// document over an XML property list, in which every object is stored with
// its class name and its fields by key. Any value tree is kept exactly,
// nulls and all (unlike a plain property list).
//
// Typical use:
//   auto data = KeyedArchiver::archivedDataWithRootObject(manager);
//   KeyedArchiver::archiveRootObjectArray(presets, path);   // atomic file write
//
// Encoding never throws; a problem (a key beginning with "$", nesting too
// deep, a cycle of objects) is remembered and reported by finishEncoding.
class KeyedArchiver {
public:
    static constexpr const char* kArchiverName = "KestrovaKeyedArchiver";
    static constexpr int64_t kVersion = 1;
    // The key under which the convenience functions store the root.
    static constexpr const char* kRootKey = "root";
    // Objects nested deeper than this are refused (this also stops cycles).
    static constexpr size_t kMaxObjectDepth = 128;
    static constexpr const char* kErrorDomain = "KestrovaKeyedArchiveErrorDomain";
    enum ErrorCode : int64_t { EncodeError = 1, DecodeError = 2 };

    // The reserved keys of the format (field keys may not begin with "$").
    static constexpr const char* kArchiverKey = "$archiver";
    static constexpr const char* kVersionKey = "$version";
    static constexpr const char* kTopKey = "$top";
    static constexpr const char* kClassKey = "$class";
    static constexpr const char* kNullKey = "$null";         // a stored null
    static constexpr const char* kDictionaryKey = "$dict";   // a dictionary value
    static constexpr const char* kRawStringKey = "$string";  // text that is not UTF-8, as bytes
    static constexpr const char* kItemValueKey = "$value";   // a plain value among objects

    KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    void encodeInt(int64_t value, std::string_view key);
    void encodeFloat(float value, std::string_view key);
    void encodeDouble(double value, std::string_view key);
    void encodeBool(bool value, std::string_view key);
    void encodeString(std::string_view value, std::string_view key);
    void encodeData(std::span<const uint8_t> value, std::string_view key);
    // Any value tree (null included: it decodes as a stored null).
    void encodeValue(const Value& value, std::string_view key);
    // A nested object; null stores nothing (it decodes as absent).
    void encodeObject(const Archivable* object, std::string_view key);
    template <class T>
    void encodeObject(const std::shared_ptr<T>& object, std::string_view key)
    {
        encodeObject(static_cast<const Archivable*>(object.get()), key);
    }
    void encodeObjectArray(const std::vector<ArchiveObject>& objects, std::string_view key);
    template <class T>
    void encodeObjectArray(const std::vector<std::shared_ptr<T>>& objects, std::string_view key)
    {
        encodeObjectArray(std::vector<ArchiveObject>(objects.begin(), objects.end()), key);
    }
    void encodeItem(const ArchiveItem& item, std::string_view key);
    void encodeItemArray(const std::vector<ArchiveItem>& items, std::string_view key);
    void encodeItemDictionary(const std::map<std::string, ArchiveItem, std::less<>>& items, std::string_view key);

    // The archive, or the first problem met while encoding.
    Result<Data> finishEncoding() const;

    // Convenience: one root under kRootKey, as data or written atomically.
    static Result<Data> archivedDataWithRootObject(const Archivable& root);
    static Result<Data> archivedDataWithRootObjectArray(const std::vector<ArchiveObject>& roots);
    static Result<Data> archivedDataWithRootValue(const Value& root);
    static Result<void> archiveRootObject(const Archivable& root, std::string_view path);
    static Result<void> archiveRootObjectArray(const std::vector<ArchiveObject>& roots, std::string_view path);
    template <class T>
    static Result<void> archiveRootObjectArray(const std::vector<std::shared_ptr<T>>& roots, std::string_view path)
    {
        return archiveRootObjectArray(std::vector<ArchiveObject>(roots.begin(), roots.end()), path);
    }
    static Result<void> archiveRootValue(const Value& root, std::string_view path);

private:
    void put(std::string_view key, Value encoded);
    std::optional<Value> encodeObjectNode(const Archivable& object);
    std::optional<Value> encodeItemNode(const ArchiveItem& item);
    void fail(std::string reason);

    Value top_;
    Value* current_;  // the field dictionary of the object being encoded
    size_t depth_ = 0;
    std::optional<std::string> failure_;
};

}  // namespace fnd
