#include "webclient/MultipartText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__)
// The places among the 32 from `at` where `pattern` starts with its first
// byte and ends with its last, as bits.
__attribute__((target("avx2"))) inline __m256i multipartEnds(const char* at, size_t length, __m256i first, __m256i last)
{
    const __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + length - 1));
    return _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last));
}

// Tests 64 places at a time on the pattern's first and last byte, which
// arbitrary bytes (a photo's) match together about once in 65,536 places,
// and compares only those whole. A search that stops at every match of the
// first byte alone ("-" comes once in 256 bytes) cost more than reading the
// file did.
__attribute__((target("avx2"))) bool multipartBytesHoldWide(std::string_view bytes, std::string_view pattern)
{
    const size_t length = pattern.size();
    const char* data = bytes.data();
    const size_t lastStart = bytes.size() - length;
    const __m256i first = _mm256_set1_epi8(pattern.front());
    const __m256i last = _mm256_set1_epi8(pattern.back());
    size_t start = 0;
    for (; start + 64 <= lastStart + 1; start += 64) {
        const __m256i low = multipartEnds(data + start, length, first, last);
        const __m256i high = multipartEnds(data + start + 32, length, first, last);
        const __m256i either = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(either, either))
            continue;
        uint64_t candidates = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
        for (; candidates != 0; candidates &= candidates - 1)
            if (std::memcmp(data + start + std::countr_zero(candidates), pattern.data(), length) == 0)
                return true;
    }
    return bytes.substr(start).find(pattern) != std::string_view::npos;
}
#endif

bool multipartBytesHold(std::string_view bytes, std::string_view pattern)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && !pattern.empty() && bytes.size() >= pattern.size())
        return multipartBytesHoldWide(bytes, pattern);
#endif
    return bytes.find(pattern) != std::string_view::npos;
}

}  // namespace

std::string escapedMultipartHeaderText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

bool holdsMultipartDelimiter(std::string_view bytes, std::string_view boundary)
{
    return multipartBytesHold(bytes, "--" + std::string(boundary));
}

MultipartDelimiterScanner::MultipartDelimiterScanner(std::string_view boundary)
    : delimiter_("--" + std::string(boundary))
{
}

bool MultipartDelimiterScanner::scan(std::string_view piece)
{
    if (found_ || piece.empty())
        return found_;
    const size_t overlap = delimiter_.size() - 1;
    // Where the pieces meet: the tail before and the start of this piece,
    // without copying the piece itself.
    std::string joint = tail_;
    joint.append(piece.substr(0, overlap));
    found_ = joint.find(delimiter_) != std::string::npos || multipartBytesHold(piece, delimiter_);
    if (piece.size() >= overlap)
        tail_.assign(piece.substr(piece.size() - overlap));
    else
        tail_ = joint.substr(joint.size() - std::min(overlap, joint.size()));
    return found_;
}
