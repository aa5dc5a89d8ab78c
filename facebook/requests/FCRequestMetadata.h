#pragma once

#include "facebook/requests/FCRequest.h"

#include <memory>
#include <optional>
#include <string>

// One request of a connection with its handler and, in a batch, the name
// other entries refer to it by.
struct FCRequestMetadata {
    std::shared_ptr<FCRequest> request;
    FCRequestHandler completionHandler;
    std::optional<std::string> batchEntryName;

    std::string description() const;
};
