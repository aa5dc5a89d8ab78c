#include "foundation/KeyedUnarchiver.h"

#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"

#include <climits>

namespace fnd {

namespace {

Error damage(std::string reason)
{
    return Error::make(KeyedArchiver::kErrorDomain, KeyedArchiver::DecodeError,
                       "The archive is damaged: " + std::move(reason) + ".");
}

struct DecodeFailure {
    std::string reason;
};

// The reverse of the archiver's value form; anything else is damage.
Value decodeValueTree(const Value& node)
{
    switch (node.type()) {
    case Value::Type::Array: {
        Value::Array items;
        items.reserve(node.arrayValue().size());
        for (const Value& item : node.arrayValue())
            items.push_back(decodeValueTree(item));
        return Value(std::move(items));
    }
    case Value::Type::Dictionary: {
        const Value::Dictionary& wrapper = node.dictionaryValue();
        if (wrapper.size() == 1) {
            const auto& [marker, content] = *wrapper.begin();
            if (marker == KeyedArchiver::kNullKey && content == Value(true))
                return Value();
            if (marker == KeyedArchiver::kRawStringKey && content.isData())
                return Value(std::string(content.data().begin(), content.data().end()));
            if (marker == KeyedArchiver::kDictionaryKey && content.isDictionary()) {
                Value::Dictionary items;
                for (const auto& [key, item] : content.dictionaryValue())
                    items.emplace(key, decodeValueTree(item));
                return Value(std::move(items));
            }
        }
        throw DecodeFailure{"a stored value has an unknown form"};
    }
    default: return node;
    }
}

std::string classList(const std::vector<ArchiveClass>& classes)
{
    std::string names;
    for (const ArchiveClass& c : classes)
        names += (names.empty() ? "" : ", ") + c.name;
    return names.empty() ? "none" : names;
}

}  // namespace

KeyedUnarchiver::KeyedUnarchiver(Value document) : document_(std::make_shared<const Value>(std::move(document)))
{
    current_ = &(*document_)[KeyedArchiver::kTopKey];
}

bool KeyedUnarchiver::isKeyedArchive(const Value& propertyList)
{
    return propertyList.isDictionary() && propertyList.contains(KeyedArchiver::kArchiverKey);
}

Result<KeyedUnarchiver> KeyedUnarchiver::forReadingWithData(std::span<const uint8_t> data)
{
    auto document = PropertyList::propertyListWithData(data);
    if (!document)
        return damage(document.error().localizedDescription());
    if (!isKeyedArchive(*document) || (*document)[KeyedArchiver::kArchiverKey] != Value(KeyedArchiver::kArchiverName))
        return damage("it is not a keyed archive of this system");
    const Value& version = (*document)[KeyedArchiver::kVersionKey];
    if (!version.isInteger())
        return damage("it has no version");
    if (version.integerValue() != KeyedArchiver::kVersion)
        return damage("it has version " + std::to_string(version.integerValue()) + ", this program reads version " +
                      std::to_string(KeyedArchiver::kVersion));
    if (!(*document)[KeyedArchiver::kTopKey].isDictionary())
        return damage("it has no top-level object");
    return KeyedUnarchiver(std::move(*document));
}

Result<KeyedUnarchiver> KeyedUnarchiver::forReadingWithContentsOfFile(std::string_view path)
{
    auto unarchiver = forReadingWithData(FND_TRY(FileManager::readFile(path)));
    if (!unarchiver) {
        Error error = unarchiver.error();
        error.userInfo.set(Error::kLocalizedDescriptionKey,
                           "\"" + std::string(path) + "\": " + error.localizedDescription());
        error.userInfo.set(FileManager::kFilePathKey, std::string(path));
        return error;
    }
    return unarchiver;
}

void KeyedUnarchiver::failWithError(std::string reason)
{
    if (!failure_)
        failure_ = std::move(reason);
}

Result<void> KeyedUnarchiver::finishDecoding() const
{
    if (failure_)
        return damage(*failure_);
    return {};
}

void KeyedUnarchiver::requireRoot()
{
    if (!containsValueForKey(KeyedArchiver::kRootKey))
        failWithError("it holds no root object");
}

const Value* KeyedUnarchiver::field(std::string_view key) const
{
    if (failure_ || !current_ || key.empty() || key.front() == '$')
        return nullptr;
    return current_->find(key);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return field(key) != nullptr; }

int64_t KeyedUnarchiver::decodeInt64ForKey(std::string_view key)
{
    const Value* value = field(key);
    if (!value)
        return 0;
    if (!value->isNumber()) {
        failWithError("\"" + std::string(key) + "\" is not a number");
        return 0;
    }
    return value->integerValue();
}

int KeyedUnarchiver::decodeIntForKey(std::string_view key)
{
    int64_t value = decodeInt64ForKey(key);
    if (value < INT_MIN || value > INT_MAX) {
        failWithError("\"" + std::string(key) + "\" does not fit an int");
        return 0;
    }
    return static_cast<int>(value);
}

double KeyedUnarchiver::decodeDoubleForKey(std::string_view key)
{
    const Value* value = field(key);
    if (!value)
        return 0.0;
    if (!value->isNumber()) {
        failWithError("\"" + std::string(key) + "\" is not a number");
        return 0.0;
    }
    return value->doubleValue();
}

float KeyedUnarchiver::decodeFloatForKey(std::string_view key) { return static_cast<float>(decodeDoubleForKey(key)); }

bool KeyedUnarchiver::decodeBoolForKey(std::string_view key)
{
    const Value* value = field(key);
    if (!value)
        return false;
    if (!value->isNumber()) {
        failWithError("\"" + std::string(key) + "\" is not a boolean");
        return false;
    }
    return value->boolValue();
}

Value KeyedUnarchiver::decodeValueForKey(std::string_view key)
{
    const Value* node = field(key);
    if (!node)
        return Value();
    try {
        return decodeValueTree(*node);
    } catch (const DecodeFailure& failure) {
        failWithError(failure.reason + " (key \"" + std::string(key) + "\")");
        return Value();
    }
}

std::optional<std::string> KeyedUnarchiver::decodeStringForKey(std::string_view key)
{
    if (!field(key))
        return std::nullopt;
    Value value = decodeValueForKey(key);
    if (value.isString())
        return value.string();
    failWithError("\"" + std::string(key) + "\" is not a string");
    return std::nullopt;
}

std::optional<Data> KeyedUnarchiver::decodeDataForKey(std::string_view key)
{
    const Value* value = field(key);
    if (!value)
        return std::nullopt;
    if (value->isData())
        return value->data();
    failWithError("\"" + std::string(key) + "\" is not data");
    return std::nullopt;
}

ArchiveObject KeyedUnarchiver::decodeObjectNode(const Value& node, const std::vector<ArchiveClass>& classes)
{
    if (failure_)
        return nullptr;
    const Value& className = node[KeyedArchiver::kClassKey];
    if (!node.isDictionary() || !className.isString()) {
        failWithError("an object without a class name where one was expected");
        return nullptr;
    }
    const ArchiveClass* archiveClass = nullptr;
    for (const ArchiveClass& candidate : classes)
        if (candidate.name == className.string())
            archiveClass = &candidate;
    if (!archiveClass) {
        failWithError("an object of class \"" + className.string() + "\" where " + classList(classes) +
                      " was expected");
        return nullptr;
    }
    if (depth_ >= KeyedArchiver::kMaxObjectDepth) {
        failWithError("objects are nested too deeply");
        return nullptr;
    }
    const Value* outer = current_;
    current_ = &node;
    ++depth_;
    ArchiveObject object = archiveClass->create(*this);
    --depth_;
    current_ = outer;
    if (failure_)
        return nullptr;
    if (!object)
        failWithError("an object of class \"" + className.string() + "\" could not be restored");
    return object;
}

ArchiveItem KeyedUnarchiver::decodeItemNode(const Value& node, const std::vector<ArchiveClass>& classes)
{
    if (node.contains(KeyedArchiver::kClassKey))
        return ArchiveItem(decodeObjectNode(node, classes));
    const Value* content = node.find(KeyedArchiver::kItemValueKey);
    if (!node.isDictionary() || !content || node.count() != 1) {
        failWithError("an element that is neither an object nor a value");
        return ArchiveItem();
    }
    try {
        return ArchiveItem(decodeValueTree(*content));
    } catch (const DecodeFailure& failure) {
        failWithError(failure.reason);
        return ArchiveItem();
    }
}

ArchiveObject KeyedUnarchiver::decodeObjectOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes)
{
    const Value* node = field(key);
    return node ? decodeObjectNode(*node, classes) : nullptr;
}

std::vector<ArchiveObject> KeyedUnarchiver::decodeObjectArrayOfClasses(std::string_view key,
                                                                       const std::vector<ArchiveClass>& classes)
{
    std::vector<ArchiveObject> objects;
    const Value* node = field(key);
    if (!node)
        return objects;
    if (!node->isArray()) {
        failWithError("\"" + std::string(key) + "\" is not an array of objects");
        return objects;
    }
    for (const Value& element : node->arrayValue()) {
        ArchiveObject object = decodeObjectNode(element, classes);
        if (!object)
            return {};
        objects.push_back(std::move(object));
    }
    return objects;
}

ArchiveItem KeyedUnarchiver::decodeItemOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes)
{
    const Value* node = field(key);
    return node ? decodeItemNode(*node, classes) : ArchiveItem();
}

std::vector<ArchiveItem> KeyedUnarchiver::decodeItemArrayOfClasses(std::string_view key,
                                                                   const std::vector<ArchiveClass>& classes)
{
    std::vector<ArchiveItem> items;
    const Value* node = field(key);
    if (!node)
        return items;
    if (!node->isArray()) {
        failWithError("\"" + std::string(key) + "\" is not an array");
        return items;
    }
    for (const Value& element : node->arrayValue()) {
        items.push_back(decodeItemNode(element, classes));
        if (failure_)
            return {};
    }
    return items;
}

std::map<std::string, ArchiveItem, std::less<>>
KeyedUnarchiver::decodeItemDictionaryOfClasses(std::string_view key, const std::vector<ArchiveClass>& classes)
{
    std::map<std::string, ArchiveItem, std::less<>> items;
    const Value* node = field(key);
    if (!node)
        return items;
    if (!node->isDictionary()) {
        failWithError("\"" + std::string(key) + "\" is not a dictionary");
        return items;
    }
    for (const auto& [itemKey, element] : node->dictionaryValue()) {
        items.emplace(itemKey, decodeItemNode(element, classes));
        if (failure_)
            return {};
    }
    return items;
}

Result<Value> KeyedUnarchiver::unarchiveValue(Result<KeyedUnarchiver> unarchiver)
{
    if (!unarchiver)
        return unarchiver.error();
    unarchiver->requireRoot();
    Value value = unarchiver->decodeValueForKey(KeyedArchiver::kRootKey);
    FND_TRY(unarchiver->finishDecoding());
    return value;
}

Result<Value> KeyedUnarchiver::unarchiveValueWithData(std::span<const uint8_t> data)
{
    return unarchiveValue(forReadingWithData(data));
}

Result<Value> KeyedUnarchiver::unarchiveValueWithFile(std::string_view path)
{
    return unarchiveValue(forReadingWithContentsOfFile(path));
}

}  // namespace fnd
