#pragma once

#include "webclient/QJJsonBase.h"
#include "webclient/QJJsonDepth.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The Facebook client's JSON errors share the domain, the trace and its
// observer with the web clients' codec; only the codes and messages are its own.
inline constexpr const char* FCQJJSONErrorDomain = QJJSONErrorDomain;

// What the Facebook client's JSON parser and writer share: the error trace of
// the current or last operation (oldest first, each error holding the one
// before it under "NSUnderlyingError"), the nesting level during an operation
// and the nesting limit.
class FCQJJsonBase : public QJJsonBase {
public:
    // 0 means "no limit" to callers, but values are copied, freed and written
    // recursively, so every limit, 0 included, stops at kQJJsonDepthBound.
    uint32_t depth() const { return depth_; }

    // Each error carries a copy of the whole chain before it, so a failure
    // deep inside nesting, which every enclosing level explains once more,
    // would cost time and memory growing with the square of the depth
    // (hundreds of megabytes for a two-kilobyte text). A trace therefore
    // keeps its first kMaximumTraceLength errors: the reason and the
    // innermost levels' context; later errors are dropped.
    static constexpr size_t kMaximumTraceLength = 64;
    void addErrorWithCode(uint32_t code, std::string description);

protected:
    // The limit an operation enforces.
    uint32_t effectiveMaxDepth() const { return boundedJsonWriterDepth(maxDepth()); }
    // Every public parse or write starts from an empty trace at level 0.
    void beginOperation()
    {
        clearErrorTrace();
        depth_ = 0;
    }
    // One level deeper; false (code 7 "Nested too deep" added) past the limit.
    bool enterContainer();
    void leaveContainer() { --depth_; }

private:
    uint32_t depth_ = 0;
};
