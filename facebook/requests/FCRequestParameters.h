#pragma once

#include "facebook/core/FCGraphObject.h"

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// A request's parameters: keys in the order they were first set, each with
// a string, a number, an image, data or a graph object. Setting a key again
// replaces its value in place.
class FCRequestParameters {
public:
    // A number is a boolean, integer or real fnd::Value.
    using Parameter = std::variant<std::string, fnd::Value, gfx::ImageRef, fnd::Data, FCGraphObject>;
    using Entry = std::pair<std::string, Parameter>;

    FCRequestParameters() = default;
    FCRequestParameters(std::initializer_list<Entry> entries);

    void set(std::string_view key, Parameter value);
    void remove(std::string_view key);
    const Parameter* find(std::string_view key) const;
    size_t count() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Images and data are uploads: they travel in a body, never in a URL.
    static bool isUpload(const Parameter& value);

private:
    std::vector<Entry> entries_;
};
