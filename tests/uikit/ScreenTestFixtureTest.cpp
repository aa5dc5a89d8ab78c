#include "support/ScreenTest.h"
#include "support/TestHome.h"

#include "uikit/Button.h"
#include "uikit/Label.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>

using namespace ui;

namespace {

// A screen as the editor's are built: a label and a button whose action
// changes it.
class CounterScreen : public ViewController {
public:
    void viewDidLoad() override
    {
        label_ = std::make_shared<Label>(Rect(10, 10, 200, 30));
        label_->setText("pressed 0 times");
        view()->addSubview(label_);
        auto button = Button::buttonWithType(ButtonType::RoundedRect);
        button->setFrame(Rect(10, 50, 120, 40));
        button->setTitle("Press");
        button->addTarget(this, &CounterScreen::pressed, ControlEventTouchUpInside);
        view()->addSubview(button);
    }
    void pressed() { label_->setText("pressed " + std::to_string(++presses_) + " times"); }

private:
    std::shared_ptr<Label> label_;
    int presses_ = 0;
};

class ScreenTestFixture : public testing_support::ScreenTest {};

}  // namespace

TEST_F(ScreenTestFixture, ShowsAScreenAndTapsByTitle)
{
    show(std::make_shared<CounterScreen>());
    ASSERT_TRUE(tapTitled("Press"));
    ASSERT_TRUE(tapTitled("Press"));
    EXPECT_TRUE(viewTitled("pressed 2 times"));
}

TEST_F(ScreenTestFixture, AMissingTitleFailsTheTestSayingWhat)
{
    show(std::make_shared<CounterScreen>());
    bool tapped = true;
    EXPECT_NONFATAL_FAILURE(tapped = tapTitled("Cancel"), "no visible button or label titled \"Cancel\"");
    EXPECT_FALSE(tapped);
}

TEST_F(ScreenTestFixture, ScreenshotIsWrittenOnlyWhenAsked)
{
    show(std::make_shared<CounterScreen>());
    const std::string folder = testing_support::makeTempFolder("shots");
    const std::string expected =
        fnd::Paths::appendingPathComponent(folder, "ScreenTestFixture.ScreenshotIsWrittenOnlyWhenAsked-start.png");

    unsetenv("KESTROVA_SCREENSHOTS");
    gfx::ImageRef quiet = screenshot("start");
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->pixelWidth(), int(driver.window().bounds().size.width));
    EXPECT_FALSE(fnd::FileManager::fileExists(expected));

    setenv("KESTROVA_SCREENSHOTS", folder.c_str(), 1);
    EXPECT_TRUE(screenshot("start"));
    unsetenv("KESTROVA_SCREENSHOTS");
    EXPECT_TRUE(fnd::FileManager::fileExists(expected));
}
