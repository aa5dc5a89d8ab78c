#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "postcard/json/JDOptions.h"

#include <functional>
#include <optional>

// The postcard client's JSON writer: request fields and analytics parameters
// that are lists or dictionaries are sent as its text.
class PC_JDSerializer {
public:
    // Gives a replacement for a value JSON cannot carry (data, a date), or
    // nothing to refuse it.
    using Formatter = std::function<std::optional<fnd::Value>(const fnd::Value&)>;

    // The text of `object` as a string value (encode kind 2) or a data value
    // (kind 1), by the serialize and encode option bits of JDOptions.h; or
    // nothing with the first error (domain "JDErrorDomain", code -1) stored
    // through `error` when given. The serializer keeps no state, so this one
    // function is both the class's and an instance's form.
    static std::optional<fnd::Value> serializeObject(const fnd::Value& object, unsigned serializeOptions,
                                                     unsigned encodeOption, const Formatter& formatter,
                                                     fnd::Error* error);
};
