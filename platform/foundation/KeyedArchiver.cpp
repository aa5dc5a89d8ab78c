#include "foundation/KeyedArchiver.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"
#include "foundation/Utf16.h"

namespace fnd {

namespace {

struct EncodeFailure {
    std::string reason;
};

// A value tree in the archive's form: what a property list cannot hold
// (null, text that is not UTF-8) is wrapped, and so is every dictionary, so
// that a wrapper can never be mistaken for stored data.
Value encodeValueTree(const Value& value, size_t depth)
{
    if (depth > PropertyList::kMaxDepth / 2)
        throw EncodeFailure{"a value is nested too deeply"};
    switch (value.type()) {
    case Value::Type::Null: return Value::dictionary({{KeyedArchiver::kNullKey, true}});
    case Value::Type::String:
        if (isValidUtf8(value.string()))
            return value;
        return Value::dictionary({{KeyedArchiver::kRawStringKey, Data(value.string().begin(), value.string().end())}});
    case Value::Type::Array: {
        Value::Array items;
        items.reserve(value.arrayValue().size());
        for (const Value& item : value.arrayValue())
            items.push_back(encodeValueTree(item, depth + 1));
        return Value(std::move(items));
    }
    case Value::Type::Dictionary: {
        Value::Dictionary items;
        for (const auto& [key, item] : value.dictionaryValue()) {
            if (!isValidUtf8(key))
                throw EncodeFailure{"a dictionary key is not valid UTF-8"};
            items.emplace(key, encodeValueTree(item, depth + 1));
        }
        return Value::dictionary({{KeyedArchiver::kDictionaryKey, Value(std::move(items))}});
    }
    default: return value;
    }
}

}  // namespace

KeyedArchiver::KeyedArchiver() : top_(Value::dictionary()), current_(&top_) {}

void KeyedArchiver::fail(std::string reason)
{
    if (!failure_)
        failure_ = std::move(reason);
}

void KeyedArchiver::put(std::string_view key, Value encoded)
{
    if (key.empty() || key.front() == '$') {
        fail("the key \"" + std::string(key) + "\" is reserved");
        return;
    }
    if (!isValidUtf8(key)) {
        fail("a key is not valid UTF-8");
        return;
    }
    current_->set(key, std::move(encoded));
}

void KeyedArchiver::encodeInt(int64_t value, std::string_view key) { put(key, Value(value)); }
void KeyedArchiver::encodeFloat(float value, std::string_view key) { put(key, Value(value)); }
void KeyedArchiver::encodeDouble(double value, std::string_view key) { put(key, Value(value)); }
void KeyedArchiver::encodeBool(bool value, std::string_view key) { put(key, Value(value)); }
void KeyedArchiver::encodeString(std::string_view value, std::string_view key) { encodeValue(Value(value), key); }
void KeyedArchiver::encodeData(std::span<const uint8_t> value, std::string_view key)
{
    put(key, Value(Data(value.begin(), value.end())));
}

void KeyedArchiver::encodeValue(const Value& value, std::string_view key)
{
    try {
        put(key, encodeValueTree(value, 0));
    } catch (const EncodeFailure& failure) {
        fail(failure.reason + " (key \"" + std::string(key) + "\")");
    }
}

std::optional<Value> KeyedArchiver::encodeObjectNode(const Archivable& object)
{
    std::string className = object.archiveClassName();
    if (className.empty() || className.front() == '$' || !isValidUtf8(className)) {
        fail("an object has an unusable class name \"" + className + "\"");
        return std::nullopt;
    }
    if (depth_ >= kMaxObjectDepth) {
        fail("objects are nested too deeply (or refer to each other in a cycle)");
        return std::nullopt;
    }
    Value node = Value::dictionary({{kClassKey, className}});
    Value* outer = current_;
    current_ = &node;
    ++depth_;
    object.encodeWithCoder(*this);
    --depth_;
    current_ = outer;
    return node;
}

std::optional<Value> KeyedArchiver::encodeItemNode(const ArchiveItem& item)
{
    if (item.object)
        return encodeObjectNode(*item.object);
    try {
        return Value::dictionary({{kItemValueKey, encodeValueTree(item.value, 0)}});
    } catch (const EncodeFailure& failure) {
        fail(failure.reason);
        return std::nullopt;
    }
}

void KeyedArchiver::encodeObject(const Archivable* object, std::string_view key)
{
    if (!object)
        return;
    if (auto node = encodeObjectNode(*object))
        put(key, std::move(*node));
}

void KeyedArchiver::encodeObjectArray(const std::vector<ArchiveObject>& objects, std::string_view key)
{
    Value::Array nodes;
    for (const ArchiveObject& object : objects) {
        if (!object) {
            fail("an array of objects holds a null (key \"" + std::string(key) + "\")");
            return;
        }
        auto node = encodeObjectNode(*object);
        if (!node)
            return;
        nodes.push_back(std::move(*node));
    }
    put(key, Value(std::move(nodes)));
}

void KeyedArchiver::encodeItem(const ArchiveItem& item, std::string_view key)
{
    if (auto node = encodeItemNode(item))
        put(key, std::move(*node));
}

void KeyedArchiver::encodeItemArray(const std::vector<ArchiveItem>& items, std::string_view key)
{
    Value::Array nodes;
    for (const ArchiveItem& item : items) {
        auto node = encodeItemNode(item);
        if (!node)
            return;
        nodes.push_back(std::move(*node));
    }
    put(key, Value(std::move(nodes)));
}

void KeyedArchiver::encodeItemDictionary(const std::map<std::string, ArchiveItem, std::less<>>& items,
                                         std::string_view key)
{
    Value::Dictionary nodes;
    for (const auto& [itemKey, item] : items) {
        if (!isValidUtf8(itemKey)) {
            fail("a dictionary key is not valid UTF-8");
            return;
        }
        auto node = encodeItemNode(item);
        if (!node)
            return;
        nodes.emplace(itemKey, std::move(*node));
    }
    put(key, Value(std::move(nodes)));
}

Result<Data> KeyedArchiver::finishEncoding() const
{
    if (failure_)
        return Error::make(kErrorDomain, EncodeError, "The archive could not be written: " + *failure_ + ".");
    Value document = Value::dictionary({
        {kArchiverKey, kArchiverName},
        {kVersionKey, kVersion},
        {kTopKey, top_},
    });
    auto data = PropertyList::dataWithPropertyList(document);
    if (!data)
        return Error::make(kErrorDomain, EncodeError,
                           "The archive could not be written: " + data.error().localizedDescription());
    return data;
}

Result<Data> KeyedArchiver::archivedDataWithRootObject(const Archivable& root)
{
    KeyedArchiver archiver;
    archiver.encodeObject(&root, kRootKey);
    return archiver.finishEncoding();
}

Result<Data> KeyedArchiver::archivedDataWithRootObjectArray(const std::vector<ArchiveObject>& roots)
{
    KeyedArchiver archiver;
    archiver.encodeObjectArray(roots, kRootKey);
    return archiver.finishEncoding();
}

Result<Data> KeyedArchiver::archivedDataWithRootValue(const Value& root)
{
    KeyedArchiver archiver;
    archiver.encodeValue(root, kRootKey);
    return archiver.finishEncoding();
}

namespace {

Result<void> writeArchive(const Result<Data>& data, std::string_view path)
{
    if (!data)
        return data.error();
    return FileManager::writeFileAtomically(path, std::span<const uint8_t>(*data));
}

}  // namespace

Result<void> KeyedArchiver::archiveRootObject(const Archivable& root, std::string_view path)
{
    return writeArchive(archivedDataWithRootObject(root), path);
}

Result<void> KeyedArchiver::archiveRootObjectArray(const std::vector<ArchiveObject>& roots, std::string_view path)
{
    return writeArchive(archivedDataWithRootObjectArray(roots), path);
}

Result<void> KeyedArchiver::archiveRootValue(const Value& root, std::string_view path)
{
    return writeArchive(archivedDataWithRootValue(root), path);
}

}  // namespace fnd
