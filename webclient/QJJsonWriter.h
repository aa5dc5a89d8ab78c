#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "webclient/QJJsonDepth.h"
#include "webclient/QJJsonStreamWriter.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kQJJsonWriterErrorDomain = "org.marrowin.QJJsonWriter.ErrorDomain";

// The one-call writer: a dictionary or an array in, JSON text out (compact or
// indented, keys optionally sorted), or nil (nullopt) with `error()` set.
class QJJsonWriter {
public:
    std::optional<fnd::Data> dataWithObject(const fnd::Value& value);
    std::optional<std::string> stringWithObject(const fnd::Value& value);
    // As above; on failure, when `error` is given, stores an error with the
    // writer's domain, code 0 and the message as localized description.
    std::optional<std::string> stringWithObject(const fnd::Value& value, fnd::Error* error);

    bool sortKeys() const { return _sortKeys; }
    void setSortKeys(bool v) { _sortKeys = v; }
    bool humanReadable() const { return _humanReadable; }
    void setHumanReadable(bool v) { _humanReadable = v; }
    const std::string& error() const { return _error; }
    uint32_t maxDepth() const { return _maxDepth; }
    void setMaxDepth(uint32_t depth)
    {
        _maxDepth = boundedJsonWriterDepth(depth);
    }  // 0 (no limit) or more than kQJJsonDepthBound: the bound
    const QJJsonKeyComparator& sortKeysComparator() const { return _sortKeysComparator; }
    void setSortKeysComparator(QJJsonKeyComparator comparator) { _sortKeysComparator = std::move(comparator); }

private:
    bool _sortKeys = false;
    bool _humanReadable = false;
    std::string _error;
    uint32_t _maxDepth = 32;
    QJJsonKeyComparator _sortKeysComparator;
};
