#include "facebook/core/FCGraphObject.h"

#include <algorithm>
#include <cctype>

struct FCGraphObject::Table {
    std::map<std::string, FCGraphValue, std::less<>> entries;
};

namespace {

// Wraps the value in its slot in place when it is a plain dictionary or
// array, so later reads find the same wrapper. The slot's value moves into
// the wrapper: a reply is copied once, however deep it is read.
const FCGraphValue& graphObjectifySlot(FCGraphValue& slot)
{
    fnd::Value* plain = slot.plainValue();
    if (plain && plain->isDictionary())
        slot = FCGraphObject(std::move(plain->mutableDictionary()));
    else if (plain && plain->isArray())
        slot = FCGraphObjectArray(std::move(plain->mutableArray()));
    return slot;
}

std::optional<std::string> plainString(const FCGraphValue& value)
{
    const fnd::Value* plain = value.plainValue();
    return plain && plain->isString() ? std::optional(plain->string()) : std::nullopt;
}

std::optional<int64_t> plainInteger(const FCGraphValue& value)
{
    const fnd::Value* plain = value.plainValue();
    return plain && plain->isInteger() ? std::optional(plain->integerValue()) : std::nullopt;
}

std::optional<double> plainReal(const FCGraphValue& value)
{
    const fnd::Value* plain = value.plainValue();
    return plain && (plain->isInteger() || plain->isUnsignedInteger() || plain->isReal())
        ? std::optional(plain->doubleValue())
        : std::nullopt;
}

std::optional<FCGraphObject> asGraphObject(const FCGraphValue& value)
{
    return value.graphObject() ? std::optional(*value.graphObject()) : std::nullopt;
}

std::optional<FCGraphObjectArray> asGraphObjectArray(const FCGraphValue& value)
{
    return value.graphObjectArray() ? std::optional(*value.graphObjectArray()) : std::nullopt;
}

// The "id" of a graph object or a plain dictionary, when it is a string.
std::optional<std::string> stringID(const FCGraphValue& value)
{
    if (const FCGraphObject* object = value.graphObject())
        return object->stringForKey("id");
    const fnd::Value* plain = value.plainValue();
    if (plain && plain->isDictionary() && (*plain)["id"].isString())
        return (*plain)["id"].string();
    return std::nullopt;
}

fnd::Error unrecognisedMessage(std::string_view messageName, std::string_view why)
{
    return fnd::Error::make(FCGraphObjectErrorDomain, 1,
                            "Graph object cannot answer '" + std::string(messageName) + "': " + std::string(why));
}

}  // namespace

// FCGraphObject

FCGraphObject::FCGraphObject() : table_(std::make_shared<Table>()) {}

FCGraphObject::FCGraphObject(fnd::Value::Dictionary dictionary) : FCGraphObject()
{
    for (auto& [key, value] : dictionary)
        table_->entries.emplace(key, FCGraphValue(std::move(value)));
}

FCGraphValue FCGraphObject::graphObjectWrappingObject(const FCGraphValue& object)
{
    const fnd::Value* plain = object.plainValue();
    if (plain && plain->isDictionary())
        return FCGraphObject(plain->dictionaryValue());
    if (plain && plain->isArray())
        return FCGraphObjectArray(plain->arrayValue());
    return object;
}

bool FCGraphObject::isGraphObjectID(const FCGraphValue& a, const FCGraphValue& sameAs)
{
    if (a.isSameObject(sameAs))
        return true;
    std::optional<std::string> first = stringID(a);
    return first && first == stringID(sameAs);
}

FCGraphObjectImplType FCGraphObject::inferredImplTypeForSelector(std::string_view messageName)
{
    const size_t colon = messageName.find(':');
    if (colon == std::string_view::npos)
        return messageName.empty() ? FCGraphObjectImplType::None : FCGraphObjectImplType::Getter;
    // One trailing colon after "set" and at least one more character.
    if (colon == messageName.size() - 1 && messageName.starts_with("set") && messageName.size() >= 5)
        return FCGraphObjectImplType::Setter;
    return FCGraphObjectImplType::None;
}

bool FCGraphObject::isProtocolImplementationInferable(const FCProtocol& protocol, bool checkFBGraphObjectAdoption)
{
    if (checkFBGraphObjectAdoption && !protocol.conformsTo(FCGraphObjectProtocol()))
        return false;
    if (&protocol == &FCGraphObjectProtocol())
        return true;
    if (!protocol.optionalMessages.empty())
        return false;
    const bool allProperties =
        std::all_of(protocol.requiredMessages.begin(), protocol.requiredMessages.end(), [](const std::string& message) {
            return inferredImplTypeForSelector(message) != FCGraphObjectImplType::None;
        });
    return allProperties &&
        std::all_of(protocol.adoptedProtocols.begin(), protocol.adoptedProtocols.end(),
                    [](const FCProtocol* adopted) { return isProtocolImplementationInferable(*adopted, false); });
}

size_t FCGraphObject::count() const { return table_->entries.size(); }

FCGraphValue FCGraphObject::objectForKey(std::string_view key) const
{
    auto found = table_->entries.find(key);
    if (found == table_->entries.end())
        return {};
    return graphObjectifySlot(found->second);
}

void FCGraphObject::setObject(FCGraphValue value, std::string_view key) const
{
    table_->entries.insert_or_assign(std::string(key), std::move(value));
}

void FCGraphObject::removeObjectForKey(std::string_view key) const
{
    auto found = table_->entries.find(key);
    if (found != table_->entries.end())
        table_->entries.erase(found);
}

std::vector<std::string> FCGraphObject::keyEnumerator() const
{
    std::vector<std::string> keys;
    keys.reserve(table_->entries.size());
    for (auto& [key, slot] : table_->entries) {
        graphObjectifySlot(slot);
        keys.push_back(key);
    }
    return keys;
}

bool FCGraphObject::respondsToSelector(std::string_view messageName) const
{
    for (const FCProtocol* own : {&FCGraphObjectProtocol(), &FCBaseObjectProtocol()}) {
        if (std::find(own->requiredMessages.begin(), own->requiredMessages.end(), messageName) !=
            own->requiredMessages.end())
            return true;
    }
    return inferredImplTypeForSelector(messageName) != FCGraphObjectImplType::None;
}

bool FCGraphObject::conformsToProtocol(const FCProtocol& protocol) const
{
    return FCGraphObjectProtocol().conformsTo(protocol) || isProtocolImplementationInferable(protocol, true);
}

fnd::Result<FCGraphValue> FCGraphObject::perform(std::string_view messageName, std::span<const FCGraphValue> args) const
{
    switch (inferredImplTypeForSelector(messageName)) {
    case FCGraphObjectImplType::Getter:
        if (!args.empty())
            return unrecognisedMessage(messageName, "a property read takes no argument");
        return objectForKey(messageName);
    case FCGraphObjectImplType::Setter: {
        if (args.size() != 1)
            return unrecognisedMessage(messageName, "a property write takes one argument");
        // "setName:" stores under "name".
        std::string key(messageName.substr(3, messageName.size() - 4));
        key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
        setObject(args[0], key);
        return FCGraphValue();
    }
    case FCGraphObjectImplType::None: break;
    }
    return unrecognisedMessage(messageName, "it is neither a property read nor a property write");
}

std::optional<std::string> FCGraphObject::stringForKey(std::string_view key) const
{
    return plainString(objectForKey(key));
}

std::optional<int64_t> FCGraphObject::integerForKey(std::string_view key) const
{
    return plainInteger(objectForKey(key));
}

std::optional<double> FCGraphObject::realForKey(std::string_view key) const { return plainReal(objectForKey(key)); }

std::optional<FCGraphObjectArray> FCGraphObject::arrayForKey(std::string_view key) const
{
    return asGraphObjectArray(objectForKey(key));
}

std::optional<FCGraphObject> FCGraphObject::dictionaryForKey(std::string_view key) const
{
    return asGraphObject(objectForKey(key));
}

fnd::Value FCGraphObject::value() const
{
    fnd::Value::Dictionary contents;
    for (const auto& [key, slot] : table_->entries)
        contents.emplace(key, slot.value());
    return fnd::Value(std::move(contents));
}

// FCGraphObjectArray

FCGraphObjectArray::FCGraphObjectArray() : elements_(std::make_shared<std::vector<FCGraphValue>>()) {}

FCGraphObjectArray::FCGraphObjectArray(fnd::Value::Array array) : FCGraphObjectArray()
{
    elements_->reserve(array.size());
    for (fnd::Value& element : array)
        elements_->emplace_back(std::move(element));
}

size_t FCGraphObjectArray::count() const { return elements_->size(); }

FCGraphValue FCGraphObjectArray::objectAtIndex(size_t index) const
{
    if (index >= elements_->size())
        return {};
    return graphObjectifySlot((*elements_)[index]);
}

std::vector<FCGraphValue> FCGraphObjectArray::objectEnumerator() const
{
    for (FCGraphValue& slot : *elements_)
        graphObjectifySlot(slot);
    return *elements_;
}

std::vector<FCGraphValue> FCGraphObjectArray::reverseObjectEnumerator() const
{
    std::vector<FCGraphValue> elements = objectEnumerator();
    std::reverse(elements.begin(), elements.end());
    return elements;
}

bool FCGraphObjectArray::insertObject(FCGraphValue value, size_t index) const
{
    if (index > elements_->size())
        return false;
    elements_->insert(elements_->begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
    return true;
}

bool FCGraphObjectArray::removeObjectAtIndex(size_t index) const
{
    if (index >= elements_->size())
        return false;
    elements_->erase(elements_->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void FCGraphObjectArray::addObject(FCGraphValue value) const { elements_->push_back(std::move(value)); }

bool FCGraphObjectArray::removeLastObject() const
{
    if (elements_->empty())
        return false;
    elements_->pop_back();
    return true;
}

bool FCGraphObjectArray::replaceObjectAtIndex(size_t index, FCGraphValue value) const
{
    if (index >= elements_->size())
        return false;
    (*elements_)[index] = std::move(value);
    return true;
}

std::optional<std::string> FCGraphObjectArray::stringAtIndex(size_t index) const
{
    return plainString(objectAtIndex(index));
}

std::optional<int64_t> FCGraphObjectArray::integerAtIndex(size_t index) const
{
    return plainInteger(objectAtIndex(index));
}

std::optional<double> FCGraphObjectArray::realAtIndex(size_t index) const { return plainReal(objectAtIndex(index)); }

std::optional<FCGraphObjectArray> FCGraphObjectArray::arrayAtIndex(size_t index) const
{
    return asGraphObjectArray(objectAtIndex(index));
}

std::optional<FCGraphObject> FCGraphObjectArray::dictionaryAtIndex(size_t index) const
{
    return asGraphObject(objectAtIndex(index));
}

fnd::Value FCGraphObjectArray::value() const
{
    fnd::Value::Array contents;
    contents.reserve(elements_->size());
    for (const FCGraphValue& element : *elements_)
        contents.push_back(element.value());
    return fnd::Value(std::move(contents));
}

// FCGraphValue

fnd::Value FCGraphValue::value() const
{
    if (const FCGraphObject* object = graphObject())
        return object->value();
    if (const FCGraphObjectArray* array = graphObjectArray())
        return array->value();
    return *plainValue();
}

bool FCGraphValue::isSameObject(const FCGraphValue& other) const
{
    if (graphObject() && other.graphObject())
        return graphObject()->isSameObject(*other.graphObject());
    if (graphObjectArray() && other.graphObjectArray())
        return graphObjectArray()->isSameObject(*other.graphObjectArray());
    return false;
}
