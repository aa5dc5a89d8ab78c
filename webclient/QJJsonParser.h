#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "webclient/QJJsonDepth.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kQJJsonParserErrorDomain = "org.marrowin.QJJsonParser.ErrorDomain";

// The one-call parser: a complete UTF-8 input in, the top-level array or
// dictionary out, or nil (nullopt) with `error()` holding the message.
class QJJsonParser {
public:
    // nullptr stands for no input at all ("Input was 'nil'").
    std::optional<fnd::Value> objectWithData(const fnd::Data* data);
    std::optional<fnd::Value> objectWithBytes(const uint8_t* bytes, size_t length);
    std::optional<fnd::Value> objectWithString(std::string_view text);
    // As above; on failure, when `error` is given, stores an error with the
    // parser's domain, code 0 and the message as localized description.
    std::optional<fnd::Value> objectWithString(std::string_view text, fnd::Error* error);

    uint32_t maxDepth() const { return _maxDepth; }
    void setMaxDepth(uint32_t depth) { _maxDepth = boundedJsonDepth(depth); }  // at most kQJJsonDepthBound
    // The message of the last failure; a success leaves it unchanged.
    const std::string& error() const { return _error; }

private:
    uint32_t _maxDepth = 32;
    std::string _error;
};
