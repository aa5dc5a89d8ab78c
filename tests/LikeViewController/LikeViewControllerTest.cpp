#include "LikeViewController/LikeViewController.h"

#include "support/ScreenTest.h"
#include "support/SettingsFile.h"

#include "uikit/Application.h"

#include <gtest/gtest.h>

namespace {

class Finishes : public LikeViewControllerDelegate {
public:
    void likeViewControllerDidFinish(LikeViewController& panel) override
    {
        ++count;
        frameAtFinish = panel.view()->frame();
        panel.view()->removeFromSuperview();
    }
    int count = 0;
    ui::Rect frameAtFinish;
};

class LikeViewControllerTest : public testing_support::ScreenTest {
protected:
    void TearDown() override { ui::Application::sharedApplication().unregisterURLScheme("kestrova-test-store"); }
};

TEST_F(LikeViewControllerTest, SlidesInOpensTheStorePageAndSlidesOutBeforeFinishing)
{
    testing_support::writeSettingsFile("store_page_url = kestrova-test-store://app/lumetra\n");
    std::vector<std::string> opened;
    ui::Application::sharedApplication().registerURLScheme("kestrova-test-store", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });

    auto root = show(std::make_shared<ui::ViewController>());
    auto panel = std::make_shared<LikeViewController>();
    auto delegate = std::make_shared<Finishes>();
    panel->setDelegate(delegate);
    root->view()->addSubview(panel->view());
    settle();
    EXPECT_EQ(panel->view()->frame().origin.x, 1024 - LikeViewController::kPanelWidth);

    ASSERT_TRUE(tapTitled("Rate on the App Store"));
    EXPECT_EQ(opened, std::vector<std::string>{"kestrova-test-store://app/lumetra"});

    ASSERT_TRUE(driver.tapTitle("Back"));
    driver.advance(LikeViewController::kSlideDuration / 2);
    EXPECT_EQ(delegate->count, 0) << "not before the slide ends";
    settle();
    EXPECT_EQ(delegate->count, 1);
    EXPECT_EQ(delegate->frameAtFinish.origin.x, 1024);
    EXPECT_FALSE(panel->view()->superview());
}

}  // namespace
