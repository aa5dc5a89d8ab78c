#include "postcard/views/PCViewUtilities.h"

#include "graphics/Text.h"
#include "uikit/Label.h"

#include <gtest/gtest.h>

namespace {

TEST(PostcardViewUtilities, BarButtonSizes)
{
    int taps = 0;
    const auto ok = PCViewUtilities::navigationButtonForTitle("OK", [&] { ++taps; });
    EXPECT_EQ(ok->frame().size, ui::Size(54, 29));
    EXPECT_EQ(ok->titleForState(ui::ControlStateNormal), "OK");
    ok->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);

    const std::string longTitle = "Choose recipients";
    const ui::Float width = gfx::sizeWithFont(longTitle, ui::Font::boldSystemFont(12)).width;
    EXPECT_FLOAT_EQ(PCViewUtilities::navigationButtonForTitle(longTitle, [] {})->frame().size.width,
                    std::max<ui::Float>(54, width + 16));
    const auto back = PCViewUtilities::navigationBackButtonForTitle(longTitle, [] {});
    EXPECT_FLOAT_EQ(back->frame().size.width, width + 22);
    EXPECT_EQ(back->frame().size.height, 29);
    // The whole title shows, after the arrow.
    back->layoutIfNeeded();
    EXPECT_FLOAT_EQ(back->titleLabel()->frame().origin.x, 14);
    EXPECT_FLOAT_EQ(back->titleLabel()->frame().size.width, width);
    EXPECT_FLOAT_EQ(PCViewUtilities::navigationBackButtonForTitle("", [] {})->frame().size.width, 22);

    const auto done = PCViewUtilities::navigationDoneButtonForTitle("Done", [] {});
    EXPECT_EQ(done->frame().size, ui::Size(54, 29));
    EXPECT_EQ(done->titleColorForState(ui::ControlStateNormal), ui::Color::white());

    int orders = 0;
    const auto order = PCViewUtilities::orderButtonItem([&] { ++orders; });
    ASSERT_TRUE(order->customView());
    EXPECT_EQ(order->customView()->frame().size, ui::Size(68, 29));
    static_cast<ui::Button&>(*order->customView()).sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(orders, 1);
}

TEST(PostcardViewUtilities, TheTitleLabelSitsInAContainerThreePointsTaller)
{
    ui::NavigationItem item("Message");
    PCViewUtilities::setNavigationLabelForItem(item, item.title());
    ASSERT_TRUE(item.titleView());
    ASSERT_EQ(item.titleView()->subviews().size(), 1u);
    const auto& label = static_cast<const ui::Label&>(*item.titleView()->subviews()[0]);
    EXPECT_EQ(label.text(), "Message");
    EXPECT_EQ(label.textColor(), ui::Color::rgba(1, 0, 22.0f / 255));
    EXPECT_EQ(item.titleView()->frame().size.height, label.frame().size.height + 3);
    EXPECT_EQ(item.titleView()->frame().size.width, label.frame().size.width);
}

}  // namespace
