#pragma once

#include "foundation/Error.h"
#include "webclient/QJJsonDepth.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* QJJSONErrorDomain = "org.marrowin.JSON.ErrorDomain";

// A base for JSON classes that keep a trace of errors, each one carrying the
// error before it as its underlying error.
class QJJsonBase {
public:
    // Told before (`prior` true) and after each change of the key "errorTrace".
    using Observer = std::function<void(std::string_view key, bool prior)>;

    void addErrorWithCode(uint32_t code, std::string description);
    void clearErrorTrace();
    const std::vector<fnd::Error>& errorTrace() const { return _errorTrace; }
    uint32_t maxDepth() const { return _maxDepth; }
    void setMaxDepth(uint32_t depth) { _maxDepth = boundedJsonDepth(depth); }  // at most kQJJsonDepthBound
    void setObserver(Observer observer) { _observer = std::move(observer); }

    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

private:
    void notify(bool prior);

    std::vector<fnd::Error> _errorTrace;
    uint32_t _maxDepth = 512;
    Observer _observer;
};
