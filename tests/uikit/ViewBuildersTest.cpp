#include "uikit/ViewBuilders.h"

#include <gtest/gtest.h>

using namespace ui;

TEST(ViewBuilders, OneCallGivesTheViewItsFrameTextFontColourAndImage)
{
    const Rect frame(12, 40, 300, 24);
    auto label = makeLabel(frame, "Brightness", Font::boldSystemFont(15), Color::white(), TextAlignment::Center);
    EXPECT_EQ(label->frame(), frame);
    EXPECT_EQ(label->text(), "Brightness");
    EXPECT_EQ(label->font(), Font::boldSystemFont(15));
    EXPECT_EQ(label->textColor(), Color::white());
    EXPECT_EQ(label->textAlignment(), TextAlignment::Center);
    // Screens lay labels over their artwork: unlike a bare label's, the background is clear.
    EXPECT_EQ(label->backgroundColor(), Color::clear());
    EXPECT_NE(Label(frame).backgroundColor(), Color::clear());

    auto button = makeButton(frame, "Apply", Font::systemFont(17), Color::black());
    EXPECT_EQ(button->frame(), frame);
    EXPECT_EQ(button->titleForState(ControlStateNormal), "Apply");
    EXPECT_EQ(button->titleColorForState(ControlStateNormal), Color::black());
    EXPECT_EQ(button->titleLabel()->font(), Font::systemFont(17));

    // A name the bundle does not have gives an empty view, not a failure.
    auto missing = makeImageView(frame, "no-such-image-anywhere");
    EXPECT_EQ(missing->frame(), frame);
    EXPECT_EQ(missing->image(), nullptr);
    auto imageButton = makeImageButton(frame, "no-such-image-anywhere");
    EXPECT_EQ(imageButton->frame(), frame);
}
