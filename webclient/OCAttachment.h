#pragma once

#include "foundation/Value.h"

#include <string>

// A file to attach to a multipart form: the part's name, the file's name,
// its MIME type and its bytes. Made as OCAttachment{name, fileName,
// contentType, data}.
struct OCAttachment {
    std::string name;
    std::string fileName;
    std::string contentType;
    fnd::Data data;
};
