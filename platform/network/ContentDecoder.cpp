#include "network/ContentDecoder.h"

#include "foundation/StringUtils.h"

#include <zlib.h>

#include <string>

namespace net {

struct ContentDecoder::Inflater {
    z_stream stream{};
    unsigned char out[65536];
    ~Inflater() { inflateEnd(&stream); }
};

std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(std::string_view contentEncoding, uint64_t maxDecodedBytes)
{
    std::string encoding = fnd::lowercaseString(fnd::trimSpacesAndTabs(contentEncoding));
    int windowBits;
    if (encoding == "gzip" || encoding == "x-gzip")
        windowBits = 16 + MAX_WBITS;
    else if (encoding == "deflate")
        windowBits = MAX_WBITS;
    else
        return nullptr;
    auto inflater = std::make_unique<Inflater>();
    if (inflateInit2(&inflater->stream, windowBits) != Z_OK)
        return nullptr;
    return std::unique_ptr<ContentDecoder>(new ContentDecoder(std::move(inflater), maxDecodedBytes));
}

ContentDecoder::ContentDecoder(std::unique_ptr<Inflater> inflater, uint64_t maxDecodedBytes)
    : inflater_(std::move(inflater)), maxDecoded_(maxDecodedBytes)
{
}

ContentDecoder::~ContentDecoder() = default;

std::optional<std::string> ContentDecoder::decode(const uint8_t* bytes, size_t size, const Output& output)
{
    z_stream& z = inflater_->stream;
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(size);
    // Until the input is used up and inflate has nothing more to give (a
    // full output buffer may mean more is waiting).
    while (!ended_ && (z.avail_in > 0 || z.avail_out == 0)) {
        z.next_out = inflater_->out;
        z.avail_out = sizeof inflater_->out;
        int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return std::string("the compressed body is damaged: ") +
                (z.msg ? std::string(z.msg) : "zlib error " + std::to_string(result));
        size_t produced = sizeof inflater_->out - z.avail_out;
        decoded_ += produced;
        if (decoded_ > maxDecoded_)
            return "the body decodes to more than " + std::to_string(maxDecoded_ >> 20) + " MiB";
        if (produced > 0)
            output(inflater_->out, produced);
        ended_ = result == Z_STREAM_END;
        if (result == Z_BUF_ERROR)
            break;  // no progress possible until more input comes
    }
    return std::nullopt;
}

std::optional<std::string> ContentDecoder::finish()
{
    // decode() drained everything inflate could give: short data never ended.
    if (ended_)
        return std::nullopt;
    return std::string("the compressed body ends short");
}

}  // namespace net
