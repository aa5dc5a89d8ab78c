#include "postcard/views/PCBlackButton.h"
#include "postcard/views/PCGreenButton.h"
#include "postcard/views/PCOrderTextField.h"
#include "postcard/views/PCTextField.h"

#include "uikit/Label.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// True when the button's background shows the bundle image of that name.
bool showsBackground(const ui::Button& button, const char* name)
{
    const gfx::ImageRef shown = button.backgroundImageForState(ui::ControlStateNormal);
    const gfx::ImageRef expected = gfx::Image::named(name);
    if (!shown || !expected)
        return false;
    const gfx::Bitmap& a = *shown->bitmap();
    const gfx::Bitmap& b = *expected->bitmap();
    return a.width() == b.width() && a.height() == b.height() &&
        std::memcmp(a.data(), b.data(), size_t(a.height()) * a.bytesPerRow()) == 0;
}

TEST(PostcardControls, ButtonLooks)
{
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> button;
        const char* background;
        ui::Float titleSize;
    };
    auto fromCode = PCBlackButton::buttonWithType(ui::ButtonType::Custom);
    EXPECT_EQ(fromCode->frame(), ui::Rect(0, 0, 300, 46));
    auto plain = std::make_shared<PCBlackButton>();
    plain->awakeFromNib();
    auto warning = std::make_shared<PCBlackButton>();
    warning->setTag(PCBlackButton::kRedTag);
    warning->awakeFromNib();
    auto green = std::make_shared<PCGreenButton>();
    green->awakeFromNib();

    const Case cases[] = {
        {"black from code", fromCode, "Postcard.framework/Resources/btn_black.png", 14},
        {"black from a file", plain, "Postcard.framework/Resources/btn_black.png", 14},
        {"tagged 1337", warning, "Postcard.framework/Resources/btn_red.png", 18},
        {"green", green, "Postcard.framework/Resources/btn_green.png", 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::Button& button = *c.button;
        EXPECT_TRUE(showsBackground(button, c.background));
        const gfx::ImageRef background = button.backgroundImageForState(ui::ControlStateNormal);
        ASSERT_TRUE(background);
        EXPECT_EQ(background->leftCapWidth(), 27);
        EXPECT_EQ(background->topCapHeight(), 0);
        EXPECT_EQ(button.titleLabel()->font(), ui::Font::boldSystemFont(c.titleSize));
        EXPECT_EQ(button.titleColorForState(ui::ControlStateNormal), ui::Color::white());
        EXPECT_EQ(button.titleColorForState(ui::ControlStateHighlighted), ui::Color::white());
        EXPECT_EQ(button.titleLabel()->shadowColor(), ui::Color::gray(0.06f));
        EXPECT_EQ(button.titleLabel()->shadowOffset(), ui::Size(0, -1));
    }
}

TEST(PostcardControls, OrderFieldKeepsItsTextInsideTheBox)
{
    struct Delegate : ui::TextFieldDelegate {};
    auto delegate = std::make_shared<Delegate>();
    auto field = PCOrderTextField::initWithFrame({0, 0, 200, 37}, delegate);
    EXPECT_EQ(field->delegate(), delegate);
    EXPECT_EQ(field->font(), ui::Font::systemFont(14));
    EXPECT_EQ(field->clearButtonMode(), ui::TextFieldViewMode::WhileEditing);
    EXPECT_EQ(field->traits().autocapitalizationType, ui::TextAutocapitalizationType::None);
    EXPECT_EQ(field->traits().autocorrectionType, ui::TextAutocorrectionType::No);

    const ui::Rect bounds(0, 0, 200, 37);
    EXPECT_EQ(field->textRectForBounds(bounds), ui::Rect(8, 0, 184, 37));
    EXPECT_EQ(field->editingRectForBounds(bounds), ui::Rect(8, 0, 164, 37));

    const gfx::ImageRef box = PCOrderTextField::backgroundImage();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->leftCapWidth(), 10);
    EXPECT_EQ(box->topCapHeight(), 18);
    EXPECT_TRUE(field->background());

    // A right view keeps its size, 7 points in from the edge, centred.
    field->setRightView(std::make_shared<ui::View>(ui::Rect(0, 0, 20, 11)));
    EXPECT_EQ(field->rightViewRectForBounds(bounds), ui::Rect(173, 13, 20, 11));
}

// The grey of the most covered pixel a placeholder drawing leaves.
float placeholderGrey(const std::function<void(const ui::Rect&)>& draw)
{
    const ui::Rect line(0, 0, 120, 30);
    if (!gfx::beginImageContext(line.size))
        return -1;
    draw(line);
    const gfx::ImageRef picture = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    const gfx::Bitmap& pixels = *picture->bitmap();
    int alpha = 0, red = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const uint8_t* argb = pixels.row(y) + 4 * x;
            if (argb[0] > alpha) {
                alpha = argb[0];
                red = argb[1];
            }
        }
    return alpha == 255 ? red / 255.0f : -1;
}

TEST(PostcardControls, PlaceholdersAreGrey)
{
    PCTextField form;
    form.setPlaceholder("WWWW");
    EXPECT_NEAR(placeholderGrey([&](const ui::Rect& line) { form.drawPlaceholderInRect(line); }), 2 / 3.0f, 0.01f);
    auto order = PCOrderTextField::initWithFrame({0, 0, 120, 30}, {});
    order->setPlaceholder("WWWW");
    EXPECT_NEAR(placeholderGrey([&](const ui::Rect& line) { order->drawPlaceholderInRect(line); }), 0.5f, 0.01f);
}

}  // namespace
