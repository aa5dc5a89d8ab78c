#include "support/ScreenTest.h"

#include "postcard/views/PCProductView.h"

#include <gtest/gtest.h>

namespace {

class PostcardProductView : public testing_support::ScreenTest {
protected:
    std::shared_ptr<PCProductView> place(int size)
    {
        auto controller = show(std::make_shared<ui::ViewController>());
        auto product = PCProductView::initWithOrigin({10, 10}, size);
        controller->view()->addSubview(product);
        settle();
        return product;
    }

    void tapProduct() { driver.tap({100, 60}); }
};

TEST_F(PostcardProductView, SmallAndLargeGeometry)
{
    auto small = place(PCProductView::SizeSmall);
    EXPECT_EQ(small->frame(), ui::Rect(10, 10, 300, 200));
    EXPECT_EQ(small->messageTextView().frame(), ui::Rect(6, 0, 138, 200));
    EXPECT_EQ(small->avatarBackgroundView().frame(), ui::Rect(14, 134, 35, 35));
    EXPECT_EQ(small->position(), PCProductView::PositionFront);
    EXPECT_EQ(small->frontView().superview(), small.get());
    EXPECT_EQ(small->backView().superview(), nullptr);

    auto large = PCProductView::initWithOrigin({0, 0}, PCProductView::SizeLarge);
    EXPECT_EQ(large->frame(), ui::Rect(0, 0, 520, 347));
    EXPECT_EQ(large->messageTextView().frame(), ui::Rect(15, 7, 239, 300));
    EXPECT_EQ(PCProductView::fromInterface()->frame().size, ui::Size(300, 200));
    EXPECT_EQ(PCProductView::messageSize(), ui::Size(120, 200));
    EXPECT_EQ(PCProductView::messageFont().size, 7);
    EXPECT_EQ(PCProductView::maximumNumberOfLines(), 12);
}

TEST_F(PostcardProductView, SwitchingToTheShownSideDoesNothing)
{
    auto product = place(PCProductView::SizeSmall);
    product->switchToPosition(PCProductView::PositionFront, true);
    EXPECT_TRUE(product->isUserInteractionEnabled());
    EXPECT_EQ(product->position(), PCProductView::PositionFront);
}

TEST_F(PostcardProductView, ATapTurnsItOverAndASecondTapDuringTheFlipChangesNothing)
{
    auto product = place(PCProductView::SizeSmall);
    tapProduct();
    driver.advance(0.2);
    EXPECT_FALSE(product->isUserInteractionEnabled());
    tapProduct();
    driver.advance(0.5);
    EXPECT_EQ(product->position(), PCProductView::PositionBack);
    EXPECT_TRUE(product->isUserInteractionEnabled());
    EXPECT_EQ(product->backView().superview(), product.get());
    EXPECT_EQ(product->frontView().superview(), nullptr);

    tapProduct();
    driver.advance(1);
    EXPECT_EQ(product->position(), PCProductView::PositionFront);
}

TEST_F(PostcardProductView, WithoutAFrontImageTheSpinnerShows)
{
    auto product = place(PCProductView::SizeSmall);
    EXPECT_TRUE(product->frontActivityView().isAnimating());
    auto picture =
        gfx::Image::make(*gfx::Bitmap::create(4, 4, gfx::AlphaInfo::NoneSkipLast, std::vector<uint8_t>(64, 200)));
    product->setFrontImage(picture);
    EXPECT_FALSE(product->frontActivityView().isAnimating());
    product->setFrontImage(nullptr);
    EXPECT_TRUE(product->frontActivityView().isAnimating());

    EXPECT_TRUE(product->avatarBackgroundView().isHidden());
    product->setAvatarImage(picture);
    EXPECT_FALSE(product->avatarBackgroundView().isHidden());
    product->setMessage("Hello");
    EXPECT_EQ(product->message(), "Hello");
}

}  // namespace
