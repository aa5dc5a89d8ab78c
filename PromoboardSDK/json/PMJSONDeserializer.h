#pragma once

#include "PromoboardSDK/json/PMJSONScanner.h"

#include <optional>
#include <string_view>

inline constexpr std::string_view kPMJSONDeserializerErrorDomain = "PMJSONDeserializerErrorDomain";
// Nothing to read: empty data.
inline constexpr int kPMJSONDeserializerErrorCodeNothingToScan = -11;

// Turns the service's answers into values. Each call reads one value of the
// asked kind from the start of the data and ignores whatever follows it;
// errors are the scanner's, or -11 in this domain for empty data.
class PMJSONDeserializer {
public:
    static PMJSONDeserializer deserializer() { return {}; }

    // A word that starts like true, false or null but is none of them gives
    // nothing, and no error.
    fnd::Result<std::optional<fnd::Value>> deserialize(fnd::Data data);
    // The value must be a JSON object (-101 otherwise).
    fnd::Result<fnd::Value> deserializeAsDictionary(fnd::Data data);
    // The value must be a JSON array (-201 otherwise).
    fnd::Result<fnd::Value> deserializeAsArray(fnd::Data data);

    PMJSONScanner& scanner() { return scanner_; }
    const std::optional<fnd::Value>& nullObject() const { return scanner_.nullObject(); }
    void setNullObject(std::optional<fnd::Value> value) { scanner_.setNullObject(std::move(value)); }
    PMTextEncoding allowedEncoding() const { return scanner_.allowedEncoding(); }
    void setAllowedEncoding(PMTextEncoding encoding) { scanner_.setAllowedEncoding(encoding); }
    // Stored for callers that set it; the scanner does not read it.
    unsigned options() const { return options_; }
    void setOptions(unsigned options) { options_ = options; }

private:
    // Hands the data to the scanner, or says why there is nothing to read.
    fnd::Result<void> takeData(fnd::Data data);

    PMJSONScanner scanner_;
    unsigned options_ = 0;
};
