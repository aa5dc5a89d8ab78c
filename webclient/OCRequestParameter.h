#pragma once

#include <string>

// One name and value of an OAuth request, as the query or form body carries
// them. Names go out as they stand; values are percent-encoded.
class OCRequestParameter {
public:
    OCRequestParameter(std::string name, std::string value) : name_(std::move(name)), value_(std::move(value)) {}
    static OCRequestParameter requestParameter(std::string name, std::string value)
    {
        return OCRequestParameter(std::move(name), std::move(value));
    }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& value() const { return value_; }
    void setValue(std::string value) { value_ = std::move(value); }

    const std::string& URLEncodedName() const { return name_; }
    std::string URLEncodedValue() const;
    // "name=encoded value".
    std::string URLEncodedNameValuePair() const;

    bool isEqualToRequestParameter(const OCRequestParameter& other) const
    {
        return name_ == other.name_ && value_ == other.value_;
    }
    bool operator==(const OCRequestParameter& other) const { return isEqualToRequestParameter(other); }

private:
    std::string name_;
    std::string value_;
};
