#include "webclient/Base64Transcoder.h"

const char kBase64EncodeTable[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {
constexpr size_t kLineCharacters = 72;
constexpr size_t kLineWithBreak = kLineCharacters + 2;
}  // namespace

bool Base64EncodedSize(size_t inputLength, size_t* size)
{
    size_t groups = inputLength / 3 + (inputLength % 3 != 0 ? 1 : 0);
    if (groups > static_cast<size_t>(-1) / 8)
        return false;  // 4 * groups * 74 / 72 would overflow
    size_t characters = 4 * groups;
    *size = (characters / kLineCharacters) * kLineWithBreak + characters % kLineCharacters;
    return true;
}

bool Base64EncodeData(const void* input, size_t inputLength, char* output, size_t* outputSize)
{
    size_t needed = 0;
    if (outputSize == nullptr || !Base64EncodedSize(inputLength, &needed) || *outputSize < needed)
        return false;
    *outputSize = needed;

    const uint8_t* in = static_cast<const uint8_t*>(input);
    size_t out = 0;
    auto endGroup = [&] {
        if (out % kLineWithBreak == kLineCharacters) {
            output[out++] = '\r';
            output[out++] = '\n';
        }
    };
    size_t i = 0;
    for (; i + 3 <= inputLength; i += 3) {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        output[out++] = kBase64EncodeTable[(v >> 18) & 63];
        output[out++] = kBase64EncodeTable[(v >> 12) & 63];
        output[out++] = kBase64EncodeTable[(v >> 6) & 63];
        output[out++] = kBase64EncodeTable[v & 63];
        endGroup();
    }
    size_t rest = inputLength - i;
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2)
            v |= uint32_t{in[i + 1]} << 8;
        output[out++] = kBase64EncodeTable[(v >> 18) & 63];
        output[out++] = kBase64EncodeTable[(v >> 12) & 63];
        output[out++] = rest == 2 ? kBase64EncodeTable[(v >> 6) & 63] : '=';
        output[out++] = '=';
        endGroup();
    }
    return true;
}
