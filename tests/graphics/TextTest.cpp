#include "GraphicsTestUtil.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gfx;

namespace {

// Sizes of a fixed set of texts and modes, one line of numbers.
std::string measureAll()
{
    const Font regular = Font::systemFont(17), bold = Font::boldSystemFont(13), named = Font::named("Helvetica", 24);
    const std::string long_text = "The quick brown fox jumps over the lazy dog, twice over and once more.";
    std::ostringstream out;
    auto put = [&](Size s) { out << s.width << "x" << s.height << " "; };
    put(sizeWithFont("Hello", regular));
    put(sizeWithFont("Can't open the image", bold));
    put(sizeWithFont("WAVE AVA fi", named));
    put(sizeWithFont(long_text, regular, Size{200, 1000}, LineBreakMode::WordWrap));
    put(sizeWithFont(long_text, regular, Size{200, 1000}, LineBreakMode::CharacterWrap));
    put(sizeWithFont(long_text, regular, Float(150), LineBreakMode::TailTruncation));
    put(sizeWithFont(long_text, bold, Float(150), LineBreakMode::MiddleTruncation));
    out << regular.lineHeight() << " " << bold.ascender();
    return out.str();
}

}  // namespace

// The metrics come from the project's own font files, not from whatever the
// machine's font configuration prefers: a child process run with a hostile
// configuration (other fonts preferred, hinting forced on) measures the same.
TEST(Text, MetricsAreTheSameInEveryRunAndConfiguration)
{
    if (const char* probe = std::getenv("KESTROVA_TEXT_PROBE")) {
        std::ofstream(probe) << measureAll();
        return;
    }
    ASSERT_FALSE(textFontFiles().empty()) << "Liberation Sans must be installed (fonts-liberation2)";
    for (const std::string& file : textFontFiles())
        EXPECT_NE(file.find("LiberationSans"), std::string::npos) << file;
    const std::string here = measureAll();
    EXPECT_EQ(measureAll(), here);

    const std::string folder = testing_support::makeTempFolder();
    const std::string config = folder + "/fonts.conf";
    std::ofstream(config) << R"(<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>
<dir>/usr/share/fonts</dir>
<alias binding="strong"><family>Liberation Sans</family><prefer><family>DejaVu Serif</family></prefer></alias>
<match target="font"><edit name="hinting" mode="assign"><bool>true</bool></edit>
<edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
<edit name="antialias" mode="assign"><bool>false</bool></edit></match>
</fontconfig>)";
    const std::string output = folder + "/probe.txt";
    const std::string command = "FONTCONFIG_FILE='" + config + "' KESTROVA_TEXT_PROBE='" + output + "' '" +
        std::filesystem::read_symlink("/proc/self/exe").string() +
        "' --gtest_filter=Text.MetricsAreTheSameInEveryRunAndConfiguration "
        ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::string child((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(child, here);
}

TEST(Text, SizesFollowTheFontAndTheModes)
{
    const Font font = Font::systemFont(20);
    // Liberation Sans has Arial's advance widths: "Hello" is 4667/2048 em.
    EXPECT_EQ(sizeWithFont("Hello", font).width, 46);
    EXPECT_NEAR(font.lineHeight(), 20 * (1854.0 + 434.0) / 2048.0, 0.05);
    EXPECT_EQ(sizeWithFont("Hello", font).height, std::ceil(font.lineHeight()));
    EXPECT_GT(sizeWithFont("Hello", Font::boldSystemFont(20)).width, 46);
    EXPECT_EQ(sizeWithFont("", font), (Size{0, 0}));

    const std::string text = "one two three four five six seven eight nine ten";
    const Float one = std::ceil(font.lineHeight());
    const Size wrapped = sizeWithFont(text, font, Size{120, 1000}, LineBreakMode::WordWrap);
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 2 * one);
    // As many whole lines as fit the height.
    const Size capped = sizeWithFont(text, font, Size{120, font.lineHeight() * 2.5f}, LineBreakMode::WordWrap);
    EXPECT_EQ(capped.height, std::ceil(font.lineHeight() * 2));
    // Truncation keeps one line within the width; clip reports the width.
    const Size tail = sizeWithFont(text, font, Float(100), LineBreakMode::TailTruncation);
    EXPECT_LE(tail.width, 100);
    EXPECT_EQ(tail.height, one);
    EXPECT_EQ(sizeWithFont(text, font, Float(100), LineBreakMode::Clip).width, 100);
    EXPECT_EQ(sizeWithFont("Hi", font, Float(100), LineBreakMode::Clip).width, sizeWithFont("Hi", font).width);
    // A word longer than the line is broken rather than overflowing.
    EXPECT_LE(sizeWithFont("abcdefghijklmnopqrstuvwxyz", font, Size{60, 1000}, LineBreakMode::WordWrap).width, 60);
}

TEST(Text, DrawsInTheFillColourWhereLaidOut)
{
    const Font font = Font::boldSystemFont(20);
    ASSERT_TRUE(beginImageContext({200, 40}, true, 1));
    BitmapContext* ctx = currentContext();
    ctx->setFillColor(Color::white());
    ctx->fillRect(Rect(0, 0, 200, 40));
    ctx->setFillColor(Color::rgba(1, 0, 0, 1));
    const Size drawn = drawString("Centre", Rect(0, 5, 200, 30), font, LineBreakMode::WordWrap, TextAlignment::Center);
    ImageRef image = imageFromCurrentImageContext();
    endImageContext();
    EXPECT_EQ(drawn, sizeWithFont("Centre", font, Size{200, 30}, LineBreakMode::WordWrap));
    // Red ink only in the centred box (y 5.. below the top), white elsewhere.
    int minX = 200, maxX = -1, minY = 40, maxY = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = gfx_test::pixelAt(*image->bitmap(), x, y);
            if (p != 0xFFFFFFFFu) {
                EXPECT_EQ(p & 0xFF0000u, 0xFF0000u) << "only red ink";
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    ASSERT_GE(maxX, 0) << "something was drawn";
    const int left = int((200 - drawn.width) / 2);
    EXPECT_NEAR(minX, left, 3);
    EXPECT_NEAR(maxX, left + drawn.width, 3);
    EXPECT_GE(minY, 5);
    EXPECT_LE(maxY, 5 + int(drawn.height));
}
