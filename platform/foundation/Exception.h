#pragma once

#include "foundation/Value.h"

#include <exception>
#include <string>

namespace fnd {

// An exception as the platform raises one: a name that says what kind,
// a reason for people, and details. Thrown only inside a component; its edge
// catches it and reports an error value instead (see the conventions).
class Exception : public std::exception {
public:
    static constexpr const char* kGenericException = "NSGenericException";
    static constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
    static constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";

    Exception(std::string name, std::string reason, Value userInfo = {})
        : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo))
    {
    }

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const Value& userInfo() const { return userInfo_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Value userInfo_;
};

}  // namespace fnd
