#include "support/ScreenTest.h"

#include "postcard/views/PCContactsTableViewCell.h"
#include "postcard/views/PCRoundedTableViewCell.h"

#include <gtest/gtest.h>

namespace {

class PostcardTableCells : public testing_support::ScreenTest {
protected:
    static std::shared_ptr<PCRoundedTableViewCell> roundedCell()
    {
        return std::make_shared<PCRoundedTableViewCell>(ui::TableViewCellStyle::Default, "rounded");
    }
    // Its content 58 points high (the row keeps a point for its separator).
    static std::shared_ptr<PCContactsTableViewCell> recipientCell()
    {
        auto cell = std::make_shared<PCContactsTableViewCell>(ui::TableViewCellStyle::Default, "recipient");
        cell->setFrame({0, 0, 320, 59});
        return cell;
    }
};

TEST_F(PostcardTableCells, EachRowDrawsItsPieceOfTheSection)
{
    struct Case {
        int rows;
        int row;
        int position;
        int topCap;
        ui::Float imageHeight;  // the middle piece is the short one
    };
    const Case cases[] = {
        {1, 0, 4, 11, 23},
        {3, 0, 1, 11, 23},
        {3, 1, 2, 9, 19},
        {3, 2, 3, 11, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " of " << c.rows);
        auto cell = roundedCell();
        cell->updateCellForIndexPath(ui::IndexPath::forRow(c.row, 0), c.rows);
        EXPECT_EQ(cell->position(), c.position);
        for (const ui::ImageView* view : {&cell->trueBackgroundView(), &cell->trueSelectedView()}) {
            ASSERT_TRUE(view->image());
            EXPECT_EQ(view->image()->leftCapWidth(), 19);
            EXPECT_EQ(view->image()->topCapHeight(), c.topCap);
            EXPECT_EQ(view->image()->size().height, c.imageHeight);
        }
        EXPECT_NE(cell->trueBackgroundView().image(), cell->trueSelectedView().image());
    }

    auto cell = roundedCell();
    cell->updateCellForPosition(3);
    cell->updateCellForPosition(7);
    EXPECT_EQ(cell->trueBackgroundView().image(), nullptr);
    EXPECT_EQ(cell->trueSelectedView().image(), nullptr);
}

TEST_F(PostcardTableCells, ImagesFillTheCellUnderEverythingElse)
{
    auto cell = roundedCell();
    ASSERT_GE(cell->subviews().size(), 2u);
    EXPECT_EQ(cell->subviews()[0].get(), &cell->trueBackgroundView());
    EXPECT_EQ(cell->subviews()[1].get(), &cell->trueSelectedView());
    EXPECT_EQ(cell->trueSelectedView().alpha(), 0);
    EXPECT_EQ(cell->backgroundView()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), ui::Color::clear());

    cell->setFrame({0, 0, 300, 50});
    EXPECT_EQ(cell->trueBackgroundView().frame(), ui::Rect(0, 0, 300, 50));
    cell->addRightMarginToBackgroundView(10);
    EXPECT_EQ(cell->trueBackgroundView().frame(), ui::Rect(0, 0, 290, 50));
    EXPECT_EQ(cell->trueSelectedView().frame(), ui::Rect(0, 0, 290, 50));
}

TEST_F(PostcardTableCells, SelectionFadesTheBlueImageInAndOut)
{
    auto cell = roundedCell();
    cell->setSelected(true, true);
    EXPECT_EQ(cell->trueSelectedView().alpha(), 1);
    driver.advance(0.1);
    const float midway = cell->trueSelectedView().layer().presentation().opacity;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    driver.advance(0.16);
    EXPECT_EQ(cell->trueSelectedView().layer().presentation().opacity, 1);

    cell->setSelected(false, false);
    EXPECT_EQ(cell->trueSelectedView().layer().presentation().opacity, 0);
    cell->setHighlighted(true, false);
    EXPECT_EQ(cell->trueSelectedView().alpha(), 1);
}

TEST_F(PostcardTableCells, RecipientTextCentresWithTheIconBeforeTheAddress)
{
    struct Case {
        const char* name;
        int position;
        bool icon;
        ui::Float nameTop;
        ui::Float addressTop;
        ui::Float addressLeft;
    };
    const Case cases[] = {
        {"middle with icon", 2, true, 11, 32, 36},
        {"middle without icon", 2, false, 11, 32, 15},
        {"top", 1, true, 12, 34, 36},
        {"bottom", 3, false, 10, 30, 15},
    };
    const auto icon = gfx::Image::named(PCContactsTableViewCell::kInactiveImage);
    ASSERT_TRUE(icon);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = recipientCell();
        cell->updateCellForPosition(c.position);
        if (c.icon)
            cell->leftAccessoryView().setImage(icon);
        cell->layoutSubviews();
        ASSERT_EQ(cell->contentView()->bounds().size.height, 58);
        EXPECT_EQ(cell->nameLabel().frame().origin, ui::Point(15, c.nameTop));
        EXPECT_EQ(cell->nameLabel().frame().size.height, 22);
        EXPECT_EQ(cell->addressLabel().frame().origin, ui::Point(c.addressLeft, c.addressTop));
        EXPECT_EQ(cell->addressLabel().frame().size.height, 16);
        const ui::Float side = c.icon ? 15 : 0;
        EXPECT_EQ(cell->leftAccessoryView().frame(), ui::Rect(15, c.addressTop + 1, side, side));
    }
}

TEST_F(PostcardTableCells, RecipientMarksAndLitLabels)
{
    auto cell = recipientCell();
    EXPECT_EQ(cell->nameLabel().font().size, 18);
    EXPECT_EQ(cell->addressLabel().font().size, 12);
    const ui::Color name = cell->nameLabel().textColor();
    const ui::Color address = cell->addressLabel().textColor();
    EXPECT_EQ(name, ui::Color::rgba(66 / 255.0f, 67 / 255.0f, 90 / 255.0f));
    EXPECT_EQ(address, ui::Color::gray(0.56f));

    cell->setHighlighted(true, false);
    EXPECT_EQ(cell->nameLabel().textColor(), ui::Color::white());
    EXPECT_EQ(cell->addressLabel().textColor(), ui::Color::white());
    cell->setHighlighted(false, false);
    EXPECT_EQ(cell->nameLabel().textColor(), name);
    EXPECT_EQ(cell->addressLabel().textColor(), address);

    cell->setActiveRecipient(true);
    auto* active = dynamic_cast<ui::ImageView*>(cell->accessoryView());
    ASSERT_TRUE(active && active->image());
    EXPECT_EQ(active->frame().size, active->image()->size());
    const ui::Size arrow = active->image()->size();
    cell->setActiveRecipient(false);
    auto* inactive = dynamic_cast<ui::ImageView*>(cell->accessoryView());
    ASSERT_TRUE(inactive && inactive->image());
    EXPECT_NE(inactive->image()->size(), arrow);
}

}  // namespace
