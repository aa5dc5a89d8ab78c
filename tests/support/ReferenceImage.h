#pragma once

#include "support/TestHome.h"

#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// Checks a rendered picture against its committed reference (a PNG under
// tests/fixtures), byte for byte: the headless renderer gives the same bytes
// on every run. With KESTROVA_UPDATE_FIXTURES set, the picture becomes the
// new reference instead and the test is marked skipped, to look at and
// commit deliberately.
inline void expectMatchesReferenceImage(const gfx::Image& picture, const std::string& fixtureName)
{
    const std::string reference = fixturePath(fixtureName);
    if (std::getenv("KESTROVA_UPDATE_FIXTURES")) {
        auto png = picture.pngRepresentation();
        ASSERT_TRUE(png.ok()) << png.error().localizedDescription();
        std::ofstream(reference, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
        GTEST_SKIP() << "reference written to " << reference;
    }
    std::ifstream in(reference, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto expected = gfx::Image::decode(bytes);
    ASSERT_TRUE(expected.ok()) << "missing or unreadable " << reference;
    ASSERT_EQ(expected.value()->pixelWidth(), picture.pixelWidth()) << reference;
    ASSERT_EQ(expected.value()->pixelHeight(), picture.pixelHeight()) << reference;
    const auto want = expected.value()->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    const auto got = picture.bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
    size_t differing = 0;
    for (size_t i = 0; i < want.size(); ++i)
        differing += want[i] != got[i];
    EXPECT_EQ(differing, 0u) << "bytes differ from the reference " << reference;
}

}  // namespace testing_support
