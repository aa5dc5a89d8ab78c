#pragma once

#include "facebook/requests/FCRequestParameters.h"

#include "foundation/Value.h"

#include <string>
#include <string_view>

class FCLogger;

// The multipart body of a request. Every piece ends with a record boundary
// and the body never gets a closing delimiter: the service reads it that
// way, and the parts it expects are all there.
class FCRequestBody {
public:
    static constexpr std::string_view kBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";
    // "multipart/form-data; boundary=<kBoundary>".
    static std::string mimeContentType();

    // A form field for a string or number, an image piece (as PNG) or a
    // data piece, named `key`; each noted in `logger`. A graph object goes
    // as its JSON text.
    void appendWithKey(std::string_view key, const FCRequestParameters::Parameter& value, FCLogger& logger);
    void appendFormField(std::string_view key, std::string_view text, FCLogger& logger);

    const fnd::Data& data() const { return mutableData_; }

private:
    void appendUTF8(std::string_view text);
    void appendRecordBoundary();
    // The opening boundary, before the first piece.
    void beginPiece();
    void appendFile(std::string_view key, std::string_view contentType, const fnd::Data& bytes);

    fnd::Data mutableData_;
};
