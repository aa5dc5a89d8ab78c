#pragma once

#include "foundation/Value.h"
#include "webclient/QJJsonDepth.h"
#include "webclient/QJJsonStreamWriterState.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QJJsonStreamWriter;

// Receives every piece of output, in order.
class QJJsonStreamWriterDelegate {
public:
    virtual ~QJJsonStreamWriterDelegate() = default;
    virtual void writerAppendBytes(QJJsonStreamWriter* writer, const uint8_t* bytes, size_t length) = 0;
};

// Orders keys when `sortKeys` is on: true when the first comes before the second.
using QJJsonKeyComparator = std::function<bool(const std::string&, const std::string&)>;

// An event-driven JSON writer: each write checks the state, emits the
// separator and (human-readable) line break, the item, and moves the state
// on. Every write answers true, or false with `error()` set.
class QJJsonStreamWriter {
public:
    QJJsonStreamWriter();

    bool writeObject(const fnd::Value::Dictionary& object);
    bool writeArray(const fnd::Value::Array& array);
    bool writeValue(const fnd::Value& value);
    bool writeString(std::string_view string);
    // A boolean, integer or real value.
    bool writeNumber(const fnd::Value& number);
    bool writeBool(bool value);
    bool writeNull();
    bool writeObjectOpen();
    bool writeObjectClose();
    bool writeArrayOpen();
    bool writeArrayClose();

    void appendBytes(const void* bytes, size_t length);

    const std::string& error() const { return _error; }
    void setError(std::string error) { _error = std::move(error); }
    // 0 means no limit.
    uint32_t maxDepth() const { return _maxDepth; }
    void setMaxDepth(uint32_t depth)
    {
        _maxDepth = boundedJsonWriterDepth(depth);
    }  // 0 (no limit) or more than kQJJsonDepthBound: the bound
    const QJJsonStreamWriterState* state() const { return _state; }
    void setState(const QJJsonStreamWriterState* state) { _state = state; }
    const std::vector<const QJJsonStreamWriterState*>& stateStack() const { return _stateStack; }
    bool humanReadable() const { return _humanReadable; }
    void setHumanReadable(bool v) { _humanReadable = v; }
    bool sortKeys() const { return _sortKeys; }
    void setSortKeys(bool v) { _sortKeys = v; }
    const QJJsonKeyComparator& sortKeysComparator() const { return _sortKeysComparator; }
    void setSortKeysComparator(QJJsonKeyComparator comparator) { _sortKeysComparator = std::move(comparator); }
    // Not owned.
    QJJsonStreamWriterDelegate* delegate() const { return _delegate; }
    void setDelegate(QJJsonStreamWriterDelegate* delegate) { _delegate = delegate; }

private:
    bool openContainer(const QJJsonStreamWriterState* newState, char bracket);
    bool closeContainer(bool isObject, char bracket);
    bool beginScalar();
    bool writeNumberItem(const fnd::Value& number);
    const std::string& encodedString(std::string_view string);

    // Looked up by string_view, so a hit costs no allocation.
    struct CacheHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string, CacheHash, std::equal_to<>> _cache;
    std::string _error;
    uint32_t _maxDepth = 32;
    const QJJsonStreamWriterState* _state;
    std::vector<const QJJsonStreamWriterState*> _stateStack;
    bool _humanReadable = false;
    bool _sortKeys = false;
    QJJsonKeyComparator _sortKeysComparator;
    QJJsonStreamWriterDelegate* _delegate = nullptr;
};
