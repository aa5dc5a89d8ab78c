#include "uikit/SearchBar.h"

#include "support/ScreenTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SearchBarListener : public ui::SearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { log.push_back("begin"); }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { log.push_back("change " + text); }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { log.push_back("cancel"); }
    std::vector<std::string> log;
};

class SearchBarTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        auto screen = show(std::make_shared<ui::ViewController>());
        bar = ui::SearchBar::create(ui::Rect(0, 0, screen->view()->bounds().size.width, ui::SearchBar::kHeight));
        bar->setDelegate(listener);
        screen->view()->addSubview(bar);
        settle();
    }

    std::shared_ptr<SearchBarListener> listener = std::make_shared<SearchBarListener>();
    std::shared_ptr<ui::SearchBar> bar;
};

TEST_F(SearchBarTest, TypingReachesTheDelegateOnEveryChangeButSetTextDoesNot)
{
    driver.tap(&bar->textField());
    driver.type("Al");  // one insertion
    driver.pressKey({"Backspace"});
    bar->setText("set by code");
    EXPECT_EQ(bar->text(), "set by code");
    EXPECT_EQ(listener->log, (std::vector<std::string>{"begin", "change Al", "change A"}));
}

TEST_F(SearchBarTest, CancelButtonAnswersOnlyWhileShownAndSlidesInBesideTheField)
{
    const ui::Float fullWidth = bar->textField().frame().size.width;
    const ui::Point onCancel = driver.centerOf(bar->cancelButton());
    driver.tap(onCancel);
    EXPECT_TRUE(listener->log.empty()) << "hidden";

    bar->setShowsCancelButton(true, true);
    EXPECT_TRUE(bar->showsCancelButton());
    driver.advance(ui::SearchBar::kCancelButtonAnimationDuration / 2);
    EXPECT_LT(bar->cancelButton().layer().presentation().opacity, 1.0f);
    settle();
    EXPECT_LT(bar->textField().frame().size.width, fullWidth);
    EXPECT_TRUE(driver.tap(&bar->cancelButton()));
    EXPECT_EQ(listener->log, std::vector<std::string>{"cancel"});

    bar->setShowsCancelButton(false, false);
    settle();
    EXPECT_EQ(bar->textField().frame().size.width, fullWidth);
    driver.tap(driver.centerOf(bar->cancelButton()));
    EXPECT_EQ(listener->log, std::vector<std::string>{"cancel"});
}

}  // namespace
