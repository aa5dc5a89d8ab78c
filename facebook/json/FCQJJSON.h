#pragma once

#include "facebook/json/FCQJJsonBase.h"
#include "facebook/json/FCQJJsonParser.h"
#include "facebook/json/FCQJJsonWriter.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// One parser and one writer behind one object. On failure its own error
// trace becomes a copy of the failing side's, and the forms with an error
// out-parameter (which may be null) store the trace's last error there.
class FCQJJSON : public FCQJJsonBase {
public:
    FCQJJSON();

    // allowScalar: any value (the fragment forms) rather than only a
    // dictionary or an array.
    std::optional<fnd::Value> objectWithString(std::optional<std::string_view> text);
    std::optional<fnd::Value> objectWithString(std::optional<std::string_view> text, bool allowScalar,
                                               fnd::Error* error);
    std::optional<fnd::Value> objectWithString(std::optional<std::string_view> text, fnd::Error* error);
    std::optional<fnd::Value> fragmentWithString(std::optional<std::string_view> text, fnd::Error* error);

    std::optional<std::string> stringWithObject(const fnd::Value& value);
    std::optional<std::string> stringWithObject(const fnd::Value& value, bool allowScalar, fnd::Error* error);
    std::optional<std::string> stringWithObject(const fnd::Value& value, fnd::Error* error);
    std::optional<std::string> stringWithFragment(const fnd::Value& value, fnd::Error* error);

    // The limit is read from the parser and set on both sides.
    uint32_t maxDepth() const { return jsonParser_.maxDepth(); }
    void setMaxDepth(uint32_t depth);
    bool humanReadable() const { return jsonWriter_.humanReadable(); }
    void setHumanReadable(bool on) { jsonWriter_.setHumanReadable(on); }
    bool sortKeys() const { return jsonWriter_.sortKeys(); }
    void setSortKeys(bool on) { jsonWriter_.setSortKeys(on); }

    FCQJJsonParser& jsonParser() { return jsonParser_; }
    FCQJJsonWriter& jsonWriter() { return jsonWriter_; }

private:
    template <class T>
    std::optional<T> adoptOutcome(std::optional<T> result, const FCQJJsonBase& side, fnd::Error* error);

    FCQJJsonWriter jsonWriter_;
    FCQJJsonParser jsonParser_;
};
