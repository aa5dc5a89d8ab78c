#pragma once

#include "foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace net {

// Undoes a response's Content-Encoding (gzip, or deflate as zlib data) piece
// by piece as the body arrives, handing decoded bytes on in bounded pieces.
// A body that decodes past the limit (a small "bomb" that expands without
// end) is an error, as is one that is not valid data of its encoding; memory
// stays bounded either way.
class ContentDecoder {
public:
    static constexpr uint64_t kDefaultMaxDecodedBytes = uint64_t(64) << 20;
    using Output = std::function<void(const uint8_t* bytes, size_t size)>;

    // Nothing for an encoding it does not undo ("identity", "br", ...).
    static std::unique_ptr<ContentDecoder> forEncoding(std::string_view contentEncoding,
                                                       uint64_t maxDecodedBytes = kDefaultMaxDecodedBytes);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Decodes a piece; a description of what went wrong, or nothing.
    std::optional<std::string> decode(const uint8_t* bytes, size_t size, const Output& output);
    // At the body's end: an error when the data stopped short.
    std::optional<std::string> finish();

    uint64_t decodedBytes() const { return decoded_; }

private:
    struct Inflater;
    ContentDecoder(std::unique_ptr<Inflater> inflater, uint64_t maxDecodedBytes);

    std::unique_ptr<Inflater> inflater_;
    uint64_t maxDecoded_;
    uint64_t decoded_ = 0;
    bool ended_ = false;
};

}  // namespace net
