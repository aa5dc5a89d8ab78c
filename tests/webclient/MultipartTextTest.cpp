#include "webclient/MultipartText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::string_view kBoundary = "0xKhTmLbOuNdArY";
constexpr std::string_view kDelimiter = "--0xKhTmLbOuNdArY";

// Bytes full of near misses: runs of 16 "-" and 16 "Y", so that half the
// places start with the delimiter's first byte and hold its last byte where
// it ends.
std::string nearMisses(size_t size)
{
    std::string bytes(size, 'Y');
    for (size_t i = 0; i < size; ++i)
        if (i % 32 < 16)
            bytes[i] = '-';
    return bytes;
}

TEST(MultipartTextTest, TheDelimiterIsFoundWhereverItLiesAndNothingElseIsTakenForIt)
{
    // Sizes around the search's 32-byte strides, the delimiter at every place.
    for (size_t size : {kDelimiter.size(), size_t{48}, size_t{100}, size_t{1000}}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(holdsMultipartDelimiter(nearMisses(size), kBoundary));
        for (size_t at = 0; at + kDelimiter.size() <= size; ++at) {
            std::string bytes = nearMisses(size);
            bytes.replace(at, kDelimiter.size(), kDelimiter);
            ASSERT_TRUE(holdsMultipartDelimiter(bytes, kBoundary)) << "at " << at;
            // One byte off in the middle, first and last bytes kept: no delimiter.
            bytes[at + kDelimiter.size() / 2] ^= 1;
            ASSERT_FALSE(holdsMultipartDelimiter(bytes, kBoundary)) << "at " << at;
        }
    }
    EXPECT_FALSE(holdsMultipartDelimiter(kDelimiter.substr(1), kBoundary)) << "shorter than the delimiter";
    EXPECT_FALSE(holdsMultipartDelimiter("", kBoundary));
}

TEST(MultipartTextTest, TheScannerFindsADelimiterSplitBetweenPiecesOfAnySize)
{
    const std::string bytes = nearMisses(200) + std::string(kDelimiter) + nearMisses(200);
    for (size_t piece : {size_t{1}, size_t{5}, size_t{16}, size_t{33}, size_t{64}, size_t{1000}}) {
        SCOPED_TRACE(piece);
        MultipartDelimiterScanner scanner(kBoundary);
        bool found = false;
        for (size_t at = 0; at < bytes.size(); at += piece)
            found = scanner.scan(std::string_view(bytes).substr(at, piece));
        EXPECT_TRUE(found);

        MultipartDelimiterScanner clean(kBoundary);
        const std::string without = nearMisses(bytes.size());
        for (size_t at = 0; at < without.size(); at += piece)
            EXPECT_FALSE(clean.scan(std::string_view(without).substr(at, piece)));
    }
}

}  // namespace
