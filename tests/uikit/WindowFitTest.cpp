// The window front end's geometry and scaling: where the interface lands in
// a window of any size, the size a window opens at, and the picture scaled
// from the interface's surface to the window.

#include "uikit/WindowFit.h"
#include "uikit/AreaScaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using namespace ui;

namespace {

const Size kInterface{1024, 768};

TEST(WindowFit, TheInterfaceFillsOneAxisAndIsCentredOnTheOther)
{
    struct Case {
        int width, height;
        double factor;
        PixelBox area;
    };
    const Case cases[] = {
        {1024, 768, 1.0, {0, 0, 1024, 768}},           // its own size
        {800, 600, 0.78125, {0, 0, 800, 600}},         // smaller, same aspect
        {1366, 768, 1.0, {171, 0, 1024, 768}},         // wider: bars left and right
        {800, 400, 400.0 / 768, {133, 0, 533, 400}},   // wide and low
        {600, 900, 600.0 / 1024, {0, 225, 600, 450}},  // tall: bars above and below
        {2048, 1536, 2.0, {0, 0, 2048, 1536}},         // twice as dense
        {1, 1, 1.0 / 1024, {0, 0, 1, 1}},              // never less than a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const InterfaceFit fit = InterfaceFit::make(kInterface, c.width, c.height);
        EXPECT_NEAR(fit.factor, c.factor, 1e-9);
        EXPECT_EQ(fit.area, c.area);
    }
}

TEST(WindowFit, PointsMapToTheDrawableAndBack)
{
    const InterfaceFit fit = InterfaceFit::make(kInterface, 800, 400);
    for (const Point p : {Point{0, 0}, Point{240, 385}, Point{1023, 767}, Point{512.5f, 10}}) {
        const Point d = fit.toDrawable(p);
        EXPECT_TRUE(fit.covers(d));
        const Point back = fit.toInterface(d);
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // The bars are outside the interface.
    EXPECT_FALSE(fit.covers(Point{100, 200}));
    EXPECT_LT(fit.toInterface(Point{100, 200}).x, 0);
    EXPECT_FALSE(fit.covers(Point{700, 200}));
    EXPECT_GT(fit.toInterface(Point{700, 200}).x, 1024);
}

TEST(WindowFit, TheFirstWindowFitsTheUsableScreenWithItsFrame)
{
    struct Case {
        const char* what;
        float desktopScale;
        Size usable, frame, expected;
    };
    const Case cases[] = {
        {"room to spare", 1, {1920, 1050}, {4, 30}, {1024, 768}},
        {"a laptop with a panel and a title bar", 1, {1366, 740}, {2, 28}, {949, 712}},
        {"a small screen", 1, {800, 600}, {0, 0}, {800, 600}},
        {"a dense screen with room", 2, {3840, 2100}, {8, 60}, {2048, 1536}},
        {"a dense screen without room for twice", 2, {2560, 1400}, {8, 60}, {1786, 1340}},
        {"an unknown screen", 1, {0, 0}, {0, 0}, {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Size s = initialWindowSize(kInterface, c.desktopScale, c.usable, c.frame);
        EXPECT_EQ(s.width, c.expected.width);
        EXPECT_EQ(s.height, c.expected.height);
        if (c.usable.width > 0) {
            EXPECT_LE(s.width + c.frame.width, c.usable.width);
            EXPECT_LE(s.height + c.frame.height, c.usable.height);
        }
    }
}

TEST(WindowFit, TheRenderScaleIsTheNextWholeScale)
{
    EXPECT_EQ(renderScaleFor(0.78), 1);
    EXPECT_EQ(renderScaleFor(1.0), 1);
    EXPECT_EQ(renderScaleFor(1.0000001), 1);
    EXPECT_EQ(renderScaleFor(1.5), 2);
    EXPECT_EQ(renderScaleFor(2.0), 2);
    EXPECT_EQ(renderScaleFor(9.0), 4);
}

// A picture of w x h pixels, 4 bytes each.
struct Picture {
    int width, height;
    std::vector<uint8_t> bytes;
    Picture(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return bytes.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    size_t rowBytes() const { return size_t(width) * 4; }
    void fill(const PixelBox& box, const uint8_t (&v)[4])
    {
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                std::copy(v, v + 4, at(x, y));
    }
};

Picture noise(int w, int h, unsigned seed)
{
    Picture p(w, h);
    std::mt19937 random(seed);
    for (auto& b : p.bytes)
        b = uint8_t(random());
    return p;
}

Picture scaledWhole(const AreaScaler& scaler, Picture& source)
{
    Picture out(scaler.width(), scaler.height());
    scaler.scale(source.bytes.data(), source.rowBytes(), {0, 0, source.width, source.height}, out.bytes.data(),
                 out.rowBytes());
    return out;
}

TEST(AreaScaler, SameSizeCopiesAndWholeMultiplesRepeatPixelsExactly)
{
    Picture source = noise(37, 23, 1);
    const Picture same = scaledWhole(AreaScaler(37, 23, 37, 23), source);
    EXPECT_EQ(same.bytes, source.bytes);

    Picture doubled = scaledWhole(AreaScaler(37, 23, 74, 46), source);
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 74; ++x)
            ASSERT_TRUE(std::equal(doubled.at(x, y), doubled.at(x, y) + 4, source.at(x / 2, y / 2)))
                << "at " << x << ", " << y;
}

TEST(AreaScaler, FlatColoursStayExactAndShrinkingAveragesByArea)
{
    const uint8_t grey[4] = {255, 90, 140, 200};
    struct Case {
        int sw, sh, w, h;
    };
    for (const Case c :
         {Case{1024, 768, 800, 600}, Case{1024, 768, 1366, 1025}, Case{1024, 768, 533, 400}, Case{1024, 768, 3, 2}}) {
        Picture flat(c.sw, c.sh);
        flat.fill({0, 0, c.sw, c.sh}, grey);
        Picture out = scaledWhole(AreaScaler(c.sw, c.sh, c.w, c.h), flat);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_TRUE(std::equal(grey, grey + 4, out.at(x, y)))
                    << c.w << " x " << c.h << " at " << x << ", " << y;
    }
    // Halving: each pixel is the mean of its four.
    Picture checker(4, 2);
    const uint8_t white[4] = {255, 255, 255, 255}, black[4] = {255, 0, 0, 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            checker.fill({x, y, 1, 1}, (x + y) % 2 ? white : black);
    Picture half = scaledWhole(AreaScaler(4, 2, 2, 1), checker);
    EXPECT_EQ(half.at(0, 0)[0], 255);
    EXPECT_EQ(half.at(0, 0)[1], 128);
    EXPECT_EQ(half.at(1, 0)[3], 128);
}

TEST(AreaScaler, AChangedRegionGivesWhatAWholeScaleGives)
{
    struct Case {
        int w, h;
        PixelBox changed;
    };
    const Case cases[] = {
        {800, 600, {100, 200, 37, 45}},  {800, 600, {0, 0, 1, 1}},       {800, 600, {1023, 767, 1, 1}},
        {1366, 1025, {500, 10, 300, 9}}, {533, 400, {3, 700, 1000, 68}}, {2048, 1536, {10, 10, 20, 20}},
    };
    Picture before = noise(1024, 768, 2);
    Picture after = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const AreaScaler scaler(1024, 768, c.w, c.h);
        Picture shown = scaledWhole(scaler, before);
        Picture changed = before;
        const Picture fresh = noise(1024, 768, 3);
        for (int y = c.changed.y; y < c.changed.y + c.changed.height; ++y)
            std::copy(fresh.bytes.begin() + long((size_t(y) * 1024 + size_t(c.changed.x)) * 4),
                      fresh.bytes.begin() + long((size_t(y) * 1024 + size_t(c.changed.x + c.changed.width)) * 4),
                      changed.at(c.changed.x, y));
        const PixelBox touched =
            scaler.scale(changed.bytes.data(), changed.rowBytes(), c.changed, shown.bytes.data(), shown.rowBytes());
        EXPECT_EQ(touched, scaler.reach(c.changed));
        EXPECT_EQ(shown.bytes, scaledWhole(scaler, changed).bytes);
    }
}

}  // namespace
