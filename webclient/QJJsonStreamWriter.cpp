#include "webclient/QJJsonStreamWriter.h"

#include "webclient/UTF8Validation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

QJJsonStreamWriter::QJJsonStreamWriter() : _state(QJJsonStreamWriterStateStart::sharedInstance())
{
    _cache.reserve(32);
    _stateStack.reserve(_maxDepth);
}

void QJJsonStreamWriter::appendBytes(const void* bytes, size_t length)
{
    if (_delegate && length > 0)
        _delegate->writerAppendBytes(this, static_cast<const uint8_t*>(bytes), length);
}

bool QJJsonStreamWriter::writeObject(const fnd::Value::Dictionary& object)
{
    if (!writeObjectOpen())
        return false;
    if (_sortKeys && _sortKeysComparator) {
        std::vector<const fnd::Value::Dictionary::value_type*> entries;
        entries.reserve(object.size());
        for (const auto& entry : object)
            entries.push_back(&entry);
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto* a, const auto* b) { return _sortKeysComparator(a->first, b->first); });
        for (const auto* entry : entries)
            if (!writeString(entry->first) || !writeValue(entry->second))
                return false;
    } else {
        // The dictionary keeps its keys in ascending order already, which is
        // also the sorted order without a comparator.
        for (const auto& [key, value] : object)
            if (!writeString(key) || !writeValue(value))
                return false;
    }
    return writeObjectClose();
}

bool QJJsonStreamWriter::writeArray(const fnd::Value::Array& array)
{
    if (!writeArrayOpen())
        return false;
    for (const fnd::Value& value : array)
        if (!writeValue(value))
            return false;
    return writeArrayClose();
}

bool QJJsonStreamWriter::writeValue(const fnd::Value& value)
{
    switch (value.type()) {
    case fnd::Value::Type::Dictionary: return writeObject(value.dictionaryValue());
    case fnd::Value::Type::Array: return writeArray(value.arrayValue());
    case fnd::Value::Type::String: return writeString(value.string());
    case fnd::Value::Type::Bool:
    case fnd::Value::Type::Integer:
    case fnd::Value::Type::UnsignedInteger:
    case fnd::Value::Type::Real: return writeNumber(value);
    case fnd::Value::Type::Null: return writeNull();
    default: _error = std::string("JSON serialisation not supported for ") + fnd::typeName(value.type()); return false;
    }
}

bool QJJsonStreamWriter::openContainer(const QJJsonStreamWriterState* newState, char bracket)
{
    if (_state->isInvalidState(this) || _state->expectingKey(this))
        return false;
    _state->appendSeparator(this);
    if (_humanReadable && !_stateStack.empty())
        _state->appendWhitespace(this);
    _stateStack.push_back(_state);
    _state = newState;
    if (_maxDepth != 0 && _stateStack.size() > _maxDepth) {
        _error = "Nested too deep";
        return false;
    }
    appendBytes(&bracket, 1);
    return true;
}

bool QJJsonStreamWriter::closeContainer(bool isObject, char bracket)
{
    if (_state->isInvalidState(this))
        return false;
    // Only the container that is open may close, and an object only between
    // members: otherwise the text would be malformed JSON reported as written.
    const bool objectOpen = _state == QJJsonStreamWriterStateObjectStart::sharedInstance() ||
        _state == QJJsonStreamWriterStateObjectKey::sharedInstance();
    const bool arrayOpen = _state == QJJsonStreamWriterStateArrayStart::sharedInstance() ||
        _state == QJJsonStreamWriterStateArrayValue::sharedInstance();
    if (_stateStack.empty() || (isObject ? !objectOpen : !arrayOpen)) {
        _error = isObject ? "No open object to close here" : "No open array to close here";
        return false;
    }
    const QJJsonStreamWriterState* closing = _state;
    _state = _stateStack.back();
    _stateStack.pop_back();
    if (_humanReadable)
        closing->appendWhitespace(this);
    appendBytes(&bracket, 1);
    _state->transitionState(this);
    return true;
}

bool QJJsonStreamWriter::writeObjectOpen()
{
    return openContainer(QJJsonStreamWriterStateObjectStart::sharedInstance(), '{');
}

bool QJJsonStreamWriter::writeObjectClose() { return closeContainer(true, '}'); }

bool QJJsonStreamWriter::writeArrayOpen()
{
    return openContainer(QJJsonStreamWriterStateArrayStart::sharedInstance(), '[');
}

bool QJJsonStreamWriter::writeArrayClose() { return closeContainer(false, ']'); }

bool QJJsonStreamWriter::beginScalar()
{
    if (_state->isInvalidState(this) || _state->expectingKey(this))
        return false;
    _state->appendSeparator(this);
    if (_humanReadable)
        _state->appendWhitespace(this);
    return true;
}

bool QJJsonStreamWriter::writeNull()
{
    if (!beginScalar())
        return false;
    appendBytes("null", 4);
    _state->transitionState(this);
    return true;
}

bool QJJsonStreamWriter::writeBool(bool value)
{
    if (!beginScalar())
        return false;
    if (value)
        appendBytes("true", 4);
    else
        appendBytes("false", 5);
    _state->transitionState(this);
    return true;
}

bool QJJsonStreamWriter::writeNumber(const fnd::Value& number)
{
    if (!beginScalar())
        return false;
    if (!writeNumberItem(number))
        return false;
    _state->transitionState(this);
    return true;
}

bool QJJsonStreamWriter::writeNumberItem(const fnd::Value& number)
{
    char text[64];
    switch (number.type()) {
    case fnd::Value::Type::Bool:
        if (number.boolValue())
            appendBytes("true", 4);
        else
            appendBytes("false", 5);
        return true;
    case fnd::Value::Type::Integer: {
        int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number.integerValue()));
        appendBytes(text, static_cast<size_t>(n));
        return true;
    }
    case fnd::Value::Type::UnsignedInteger: {
        int n =
            std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(number.unsignedIntegerValue()));
        appendBytes(text, static_cast<size_t>(n));
        return true;
    }
    case fnd::Value::Type::Real: {
        double d = number.doubleValue();
        if (std::isnan(d)) {
            _error = "NaN is not a valid number in JSON";
            return false;
        }
        if (std::isinf(d)) {
            _error = d > 0 ? "+Infinity is not a valid number in JSON" : "-Infinity is not a valid number in JSON";
            return false;
        }
        // The shortest text that reads back as the same double; a real with
        // an integral value keeps a ".0" so it reads back as a real, not an
        // integer.
        auto result = std::to_chars(text, text + sizeof text - 2, d);
        size_t n = static_cast<size_t>(result.ptr - text);
        if (std::string_view(text, n).find_first_of(".e") == std::string_view::npos) {
            text[n++] = '.';
            text[n++] = '0';
        }
        appendBytes(text, n);
        return true;
    }
    default: _error = std::string("JSON serialisation not supported for ") + fnd::typeName(number.type()); return false;
    }
}

bool QJJsonStreamWriter::writeString(std::string_view string)
{
    // A string may be a key, so only a closed stream refuses it.
    if (_state->isInvalidState(this))
        return false;
    if (!webclient::isValidUTF8(string)) {
        // JSON text is UTF-8; bytes that are not would make the output unreadable.
        _error = "Broken Unicode encoding";
        return false;
    }
    _state->appendSeparator(this);
    if (_humanReadable)
        _state->appendWhitespace(this);
    const std::string& encoded = encodedString(string);
    appendBytes(encoded.data(), encoded.size());
    _state->transitionState(this);
    return true;
}

const std::string& QJJsonStreamWriter::encodedString(std::string_view string)
{
    auto found = _cache.find(string);
    if (found != _cache.end())
        return found->second;

    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(string.size() + string.size() / 10 + 2);
    out.push_back('"');
    size_t runStart = 0;
    for (size_t i = 0; i < string.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(string[i]);
        if (ch >= 0x20 && ch != '"' && ch != '\\')
            continue;
        // Copy the run that needed no escape in one piece.
        out.append(string.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (ch) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\t': out.append("\\t"); break;
        case '\n': out.append("\\n"); break;
        case '\f': out.append("\\f"); break;
        case '\r': out.append("\\r"); break;
        default: {
            char escape[6] = {'\\', 'u', '0', '0', kHex[ch >> 4], kHex[ch & 15]};
            out.append(escape, 6);
        }
        }
    }
    out.append(string.data() + runStart, string.size() - runStart);
    out.push_back('"');
    return _cache.emplace(std::string(string), std::move(out)).first->second;
}
