#pragma once

#include "foundation/Value.h"

#include <string>

// A file to attach to a multipart form: the part's name, the file's name,
// its MIME type and its bytes.
struct OCAttachment {
    OCAttachment(std::string name, std::string fileName, std::string contentType, fnd::Data data)
        : name(std::move(name)), fileName(std::move(fileName)), contentType(std::move(contentType)),
          data(std::move(data))
    {
    }

    std::string name;
    std::string fileName;
    std::string contentType;
    fnd::Data data;
};
