// Alerts whose buttons run blocks.

#include "ShareManager/UI/VTUIAlertView.h"

#include "support/ScreenTest.h"

#include <string>
#include <vector>

namespace {

class VTUIAlertViewTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { show(std::make_shared<ui::ViewController>()); }
    void TearDown() override { ui::AlertView::dismissAllWithoutCallbacks(); }

    std::vector<std::string> ran;
    VTUIAlertView::Block record(std::string name)
    {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(VTUIAlertViewTest, EachButtonRunsItsOwnBlock)
{
    struct Case {
        const char* name;
        const char* cancel;
        const char* other;
        const char* third;  // empty: a two-button alert
        bool withBlocks[3];
        int pressedIndex;
        std::vector<std::string> ran;
    } cases[] = {
        {"two, cancel", "No", "Yes", "", {true, true, false}, 0, {"cancel"}},
        {"two, other", "No", "Yes", "", {true, true, false}, 1, {"other"}},
        {"three, third", "No", "Yes", "Maybe", {true, true, true}, 2, {"third"}},
        {"three, other", "No", "Yes", "Maybe", {true, true, true}, 1, {"other"}},
        {"missing block skipped", "No", "Yes", "Maybe", {true, false, true}, 1, {}},
        {"equal titles, cancel", "OK", "OK", "", {true, true, false}, 0, {"cancel"}},
        {"equal titles, other", "OK", "OK", "", {true, true, false}, 1, {"other"}},
        {"equal titles, third", "OK", "Go", "OK", {true, true, true}, 2, {"third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        auto alert = VTUIAlertView::showWithTitle(
            "Title", "Message", c.cancel, c.withBlocks[0] ? record("cancel") : nullptr, c.other,
            c.withBlocks[1] ? record("other") : nullptr, c.third, c.withBlocks[2] ? record("third") : nullptr);
        ASSERT_EQ(driver.visibleAlert(), alert.get());
        EXPECT_EQ(alert->delegate().get(), static_cast<ui::AlertViewDelegate*>(alert.get()));
        EXPECT_EQ(alert->numberOfButtons(), *c.third ? 3 : 2);
        // Pressed as the user does: the button's view at its index.
        ui::View* button = nullptr;
        for (ui::View* v : driver.findAll([&](const ui::View& view) {
                 return dynamic_cast<const ui::Button*>(&view) && view.tag() == c.pressedIndex &&
                     view.isDescendantOfView(alert.get());
             }))
            button = v;
        ASSERT_TRUE(button);
        ASSERT_TRUE(driver.tap(button));
        settle();
        EXPECT_EQ(ran, c.ran);
        EXPECT_FALSE(alert->isVisible());
    }
}

TEST_F(VTUIAlertViewTest, WithoutBlocksThereIsNoDelegate)
{
    auto alert = VTUIAlertView::showWithTitle("Title", "", "No", nullptr, "Yes", nullptr);
    EXPECT_FALSE(alert->delegate());
    EXPECT_TRUE(driver.pressAlertButton("Yes"));
    auto three = VTUIAlertView::create("Title", "", "No", nullptr, "Yes", nullptr, "Maybe", nullptr);
    EXPECT_FALSE(three->delegate());
    auto one = VTUIAlertView::create("Title", "", "No", nullptr, "Yes", nullptr, "Maybe", record("third"));
    EXPECT_TRUE(one->delegate());
}

TEST_F(VTUIAlertViewTest, TheTextInputAlertPassesTheFieldsText)
{
    for (const std::string typed : {"my name", ""}) {
        SCOPED_TRACE("typed \"" + typed + "\"");
        std::vector<std::string> texts;
        auto alert = VTUIAlertView::showTextInputWithTitle("Name", "Who are you?", "Cancel", record("cancel"), "Save",
                                                           [&](const std::string& text) { texts.push_back(text); });
        EXPECT_EQ(alert->alertViewStyle(), ui::AlertViewStyle::PlainTextInput);
        ui::TextField* field = alert->textFieldAtIndex(0);
        ASSERT_TRUE(field);
        EXPECT_FALSE(alert->textFieldAtIndex(1));
        EXPECT_TRUE(driver.isVisible(*field));
        EXPECT_TRUE(field->isFirstResponder());
        driver.type(typed);
        EXPECT_EQ(field->text(), typed);
        ASSERT_TRUE(driver.pressAlertButton("Save"));
        settle();
        EXPECT_EQ(texts, std::vector<std::string>{typed});
        EXPECT_TRUE(ran.empty());
    }
}

}  // namespace
