#include "UITestUtil.h"
#include "support/ReferenceImage.h"
#include "support/TestHome.h"

#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/Screen.h"
#include "uikit/View.h"

#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

using namespace ui;
using ui_test::pixel;

namespace {

// A small tree that uses what the screens use: background colours, an image
// in aspect-fit, a label, a half-transparent view and a turned one.
std::shared_ptr<View> sampleTree()
{
    auto root = std::make_shared<View>(Rect(0, 0, 160, 120));
    root->setBackgroundColor(Color::rgba(0.9f, 0.9f, 0.8f, 1));

    auto picture = std::make_shared<ImageView>(Rect(8, 8, 48, 48));
    picture->setBackgroundColor(Color::rgba(0.2f, 0.2f, 0.2f, 1));
    picture->setContentMode(ContentMode::ScaleAspectFit);
    picture->setImage(ui_test::argbImage(4, 2,
                                         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,  //
                                          0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF}));
    root->addSubview(picture);

    auto label = std::make_shared<Label>(Rect(64, 8, 88, 24));
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::named("Helvetica-Bold", 14));
    label->setTextColor(Color::rgba(0.1f, 0.1f, 0.5f, 1));
    label->setTextAlignment(TextAlignment::Center);
    label->setText("Kestrova");
    root->addSubview(label);

    auto under = std::make_shared<View>(Rect(64, 40, 40, 40));
    under->setBackgroundColor(Color::rgba(1, 0, 0, 1));
    root->addSubview(under);
    auto veil = std::make_shared<View>(Rect(84, 60, 40, 40));
    veil->setBackgroundColor(Color::rgba(0, 0, 1, 1));
    veil->setAlpha(0.5f);
    root->addSubview(veil);

    auto turned = std::make_shared<View>(Rect(16, 72, 32, 32));
    turned->setBackgroundColor(Color::rgba(0, 0.6f, 0, 1));
    turned->setTransform(AffineTransform::makeRotation(Float(M_PI / 6)));
    auto dot = std::make_shared<View>(Rect(0, 0, 8, 8));
    dot->setBackgroundColor(Color::white());
    turned->addSubview(dot);
    root->addSubview(turned);

    auto rounded = std::make_shared<View>(Rect(132, 40, 20, 20));
    rounded->setBackgroundColor(Color::rgba(1, 0.5f, 0, 1));
    rounded->layer().setCornerRadius(6);
    rounded->layer().setBorderWidth(2);
    rounded->layer().setBorderColor(Color::black());
    root->addSubview(rounded);
    return root;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(Render, SmallTreeMatchesTheReferencePicture)
{
    HeadlessDriver driver;
    driver.window().addSubview(sampleTree());
    gfx::ImageRef frame = driver.render();
    ASSERT_TRUE(frame);
    gfx::ImageRef shot = frame->cropped(Rect(0, 0, 160, 120));
    ASSERT_TRUE(shot);

    testing_support::expectMatchesReferenceImage(*shot, "uikit/render_reference.png");

    // A few pixels by hand, so the reference itself is known to be right.
    EXPECT_EQ(pixel(*shot, 2, 2), 0xFFE6E6CCu) << "root background";
    EXPECT_EQ(pixel(*shot, 9, 10), 0xFF333333u) << "aspect-fit leaves the image view's background above the image";
    EXPECT_EQ(pixel(*shot, 9, 22), 0xFFFF0000u) << "image top-left pixel, 12 points per image pixel";
    EXPECT_EQ(pixel(*shot, 66, 42), 0xFFFF0000u) << "red square";
    EXPECT_EQ(pixel(*shot, 90, 70), 0xFF7F0080u) << "half blue over red";
}

TEST(Render, IncrementalFramesEqualAFreshFullRender)
{
    HeadlessDriver driver;
    auto tree = sampleTree();
    driver.window().addSubview(tree);
    driver.render();
    // Change a few things: a move, a colour, a removal, a new view, a reorder.
    tree->subviews()[3]->setCenter(Point{30, 100});
    tree->setBackgroundColor(Color::rgba(0.7f, 0.8f, 0.9f, 1));
    tree->subviews()[1]->removeFromSuperview();
    auto added = std::make_shared<View>(Rect(100, 90, 30, 20));
    added->setBackgroundColor(Color::rgba(0.5f, 0, 0.5f, 1));
    tree->addSubview(added);
    tree->bringSubviewToFront(tree->subviews()[0].get());
    std::vector<Rect> damage = driver.window().render();
    ASSERT_FALSE(damage.empty());
    for (const Rect& r : damage)
        EXPECT_LE(r.size.width * r.size.height, 1024.0f * 768.0f);
    gfx::ImageRef incremental = driver.window().snapshotImage();

    driver.window().invalidateSurface();
    gfx::ImageRef full = driver.render();
    EXPECT_TRUE(incremental->bitmap()->samePixels(*full->bitmap()));
}

TEST(Render, OnlyChangedAreasAreRedrawn)
{
    HeadlessDriver driver;
    auto a = std::make_shared<View>(Rect(10, 10, 50, 50));
    a->setBackgroundColor(Color::white());
    driver.window().addSubview(a);
    driver.render();
    EXPECT_FALSE(driver.window().needsRender());
    a->setCenter(Point{600, 400});
    EXPECT_TRUE(driver.window().needsRender());
    std::vector<Rect> damage = driver.window().render();
    float area = 0;
    for (const Rect& r : damage)
        area += r.size.width * r.size.height;
    // The old and the new place, with a pixel of margin each: far from the whole screen.
    EXPECT_GT(area, 2 * 50 * 50 - 1);
    EXPECT_LT(area, 2 * 53 * 53);
    EXPECT_TRUE(driver.window().render().empty()) << "nothing changed since";
}

TEST(Render, ScreenshotIsAPNGFile)
{
    HeadlessDriver driver;
    auto v = std::make_shared<View>(Rect(0, 0, 100, 100));
    v->setBackgroundColor(Color::rgba(0, 1, 0, 1));
    driver.window().addSubview(v);
    const std::string path = testing_support::makeTempFolder() + "/shot.png";
    ASSERT_TRUE(driver.saveScreenshot(path).ok());
    auto image = gfx::Image::decode(readFile(path));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image.value()->pixelWidth(), 1024);
    EXPECT_EQ(image.value()->pixelHeight(), 768);
    EXPECT_EQ(pixel(*image.value(), 50, 50), 0xFF00FF00u);
    EXPECT_EQ(pixel(*image.value(), 500, 500), 0xFF000000u);
    EXPECT_FALSE(driver.saveScreenshot("/nonexistent-folder/x.png").ok());
    EXPECT_EQ(driver.pixelAt(Point{50, 50}), 0xFF00FF00u);
    EXPECT_EQ(driver.pixelAt(Point{2000, 50}), 0u) << "off the screen";
    EXPECT_EQ(driver.findOfType<View>([](const View& x) { return x.backgroundColor() == Color::rgba(0, 1, 0, 1); }),
              v.get());
    EXPECT_EQ(driver.findAll([](const View& x) { return x.bounds().size.width == 100; }).size(), 1u);
}

TEST(Render, AScreenScaleOfTwoDoublesThePixelsNotThePoints)
{
    Screen::mainScreen().setScale(2);
    {
        HeadlessDriver driver;
        auto v = std::make_shared<View>(Rect(10, 10, 10, 10));
        v->setBackgroundColor(Color::white());
        auto label = std::make_shared<Label>(Rect(100, 10, 60, 20));
        label->setText("2x");
        driver.window().addSubview(v);
        driver.window().addSubview(label);
        gfx::ImageRef shot = driver.render();
        EXPECT_EQ(shot->pixelWidth(), 2048);
        EXPECT_EQ(shot->scale(), 2);
        EXPECT_EQ(pixel(*shot, 21, 21), 0xFFFFFFFFu);
        EXPECT_EQ(pixel(*shot, 39, 39), 0xFFFFFFFFu);
        EXPECT_EQ(pixel(*shot, 41, 41), 0xFF000000u);
        EXPECT_EQ(label->contentScaleFactor(), 2);
        EXPECT_EQ(driver.pixelAt(Point{15, 15}), 0xFFFFFFFFu) << "points in, pixels looked up";
        // Touches stay in points.
        EXPECT_EQ(driver.window().hitTest(Point{15, 15}, nullptr), v.get());
    }
    Screen::mainScreen().setScale(1);
}

TEST(Render, AViewThatClipsShowsOnlyTheMiddleOfItsAspectFilledPicture)
{
    // A 40-point square filled with a wide or a tall picture: the picture is
    // drawn larger than the square, and the square cuts it unless it does
    // not clip.
    struct Case {
        const char* name;
        int width, height;  // of the picture
        bool clips;
        Point outside;  // a point beside the square the picture would overflow to
    };
    const Case cases[] = {
        {"wide, clipping", 8, 2, true, Point{45, 50}},
        {"tall, clipping", 2, 8, true, Point{70, 25}},
        {"wide, not clipping", 8, 2, false, Point{45, 50}},
        {"tall, not clipping", 2, 8, false, Point{70, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessDriver driver;
        auto root = std::make_shared<View>(Rect(0, 0, 160, 120));
        root->setBackgroundColor(Color::white());
        auto picture = std::make_shared<ImageView>(Rect(50, 30, 40, 40));
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(c.clips);
        picture->setImage(ui_test::solidImage(c.width, c.height, 0xFFFF0000));
        root->addSubview(picture);
        driver.window().addSubview(root);
        driver.render();
        EXPECT_EQ(driver.pixelAt(Point{70, 50}), 0xFFFF0000u) << "the middle";
        EXPECT_EQ(driver.pixelAt(c.outside), c.clips ? 0xFFFFFFFFu : 0xFFFF0000u);

        // Moved away, it leaves nothing of itself behind, overflow included.
        picture->setCenter(Point{130, 90});
        driver.render();
        EXPECT_EQ(driver.pixelAt(c.outside), 0xFFFFFFFFu);
        EXPECT_EQ(driver.pixelAt(Point{70, 50}), 0xFFFFFFFFu);
    }
}
