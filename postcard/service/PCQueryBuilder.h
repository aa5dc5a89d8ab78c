#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a query builder can read parameters from by name.
class PCQueryResource {
public:
    virtual ~PCQueryResource() = default;
    // The value for `key`, or null when there is none.
    virtual fnd::Value valueForKey(std::string_view key) const = 0;
};

// The named parameters of one request, as a URL query or form body and as a
// multipart body. Parameters keep the order they were first set in, so that
// what goes on the wire is the same every time.
class PCQueryBuilder {
public:
    static constexpr std::string_view kMultipartBoundary = "0xDcDpOqYxC";
    // The characters escaped on top of those a URL cannot hold.
    static constexpr std::string_view kEscapeSet = ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`";

    // `resource` may be null; the builder does not own it (its owner is
    // the request model that owns the builder).
    explicit PCQueryBuilder(const PCQueryResource* resource = nullptr) : resource_(resource) {}
    static PCQueryBuilder queryBuilderForResource(const PCQueryResource* resource) { return PCQueryBuilder(resource); }

    // A null value is ignored: the parameter stays out (or keeps an earlier value).
    void setParam(fnd::Value value, std::string_view key);
    // The resource's value for `key`, when it has one.
    void setParamWithKey(std::string_view key);
    const std::vector<std::pair<std::string, fnd::Value>>& parameters() const { return parameters_; }

    // "name=value&..." with the values escaped; lists and dictionaries as
    // their compact JSON text; one whose JSON cannot be written is left out.
    std::string queryString() const;
    // The multipart/form-data body: data values as a "photo.jpg" file part,
    // the others as percent-encoded text parts.
    fnd::Data queryData() const;

    // Percent-encodes every UTF-8 byte but ASCII letters, digits, "-", "_" and ".".
    static std::string URLEscape(std::string_view text);
    // Percent-encodes the characters of `chars` and those a URL cannot hold,
    // and leaves the characters of the escape set as they are.
    static std::string URLEscape(std::string_view text, std::string_view chars);

private:
    const PCQueryResource* resource_;
    std::vector<std::pair<std::string, fnd::Value>> parameters_;
};
