#include "uikit/PickerView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/SegmentedControl.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Countries : public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return int(names.size()); }
    std::string pickerViewTitleForRow(PickerView&, int row, int) override
    {
        asked.push_back(row);
        return names[size_t(row)];
    }
    void pickerViewDidSelectRow(PickerView&, int row, int component) override { chosen.push_back({row, component}); }
    std::vector<std::string> names;
    std::vector<int> asked;
    std::vector<std::pair<int, int>> chosen;
};

}  // namespace

TEST(PickerView, WheelsSettleOnRowsAndTellTheDelegate)
{
    HeadlessDriver driver;
    auto countries = std::make_shared<Countries>();
    for (int i = 0; i < 200; ++i)
        countries->names.push_back("Country " + std::to_string(i));
    auto picker = std::make_shared<PickerView>(Rect(100, 100, 320, 216));
    picker->setDataSource(countries);
    picker->setDelegate(countries);
    picker->setShowsSelectionIndicator(true);
    driver.window().addSubview(picker);
    driver.render();
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 200);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_LE(countries->asked.size(), 10u) << "only the rows in sight are drawn";

    picker->selectRow(120, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 120);
    EXPECT_TRUE(countries->chosen.empty()) << "no delegate call for a selection in code";

    // Dragging the wheel up by two and a bit rows settles on a whole row.
    const Point c = driver.centerOf(*picker);
    driver.drag(c, Point{c.x, c.y - 2 * 44 - 10}, 6);
    driver.advance(1);
    ASSERT_EQ(countries->chosen.size(), 1u);
    EXPECT_EQ(countries->chosen[0], (std::pair<int, int>{122, 0}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 122);
    ScrollView* wheel = picker->wheelForComponent(0);
    EXPECT_FLOAT_EQ(std::fmod(wheel->contentOffset().y + wheel->contentInset().top, 44), 0);

    // A tap on the row below the band turns the wheel to it.
    driver.tap(Point{c.x, c.y + 44});
    driver.finishAnimations();  // waits for the wheel too
    EXPECT_EQ(picker->selectedRowInComponent(0), 123);
    EXPECT_EQ(countries->chosen.back(), (std::pair<int, int>{123, 0}));

    // Fewer rows after a reload keep the selection inside them.
    countries->names.resize(50);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 49);
}

TEST(PickerView, AResizedPickerKeepsTheChosenRowUnderTheBand)
{
    HeadlessDriver driver;
    auto countries = std::make_shared<Countries>();
    for (int i = 0; i < 12; ++i)
        countries->names.push_back("Month " + std::to_string(i + 1));
    auto picker = std::make_shared<PickerView>(Rect(100, 100, 320, 216));
    picker->setDataSource(countries);
    picker->setDelegate(countries);
    picker->setShowsSelectionIndicator(true);
    driver.window().addSubview(picker);
    driver.render();
    picker->selectRow(11, 0, false);
    // Laid out again at the height a popover's content area under its bar leaves.
    picker->setFrame(Rect(100, 100, 320, 172));
    driver.render();
    ScrollView* wheel = picker->wheelForComponent(0);
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->frame().height(), 172);
    EXPECT_EQ(picker->selectedRowInComponent(0), 11);
    // The middle of the wheel's view is the middle of row 11, and of the band.
    EXPECT_FLOAT_EQ(wheel->contentOffset().y + wheel->bounds().height() / 2, 11 * 44 + 22);
    const View* band = nullptr;
    for (const auto& view : picker->subviews())
        if (view.get() != wheel && view->backgroundColor().a > 0 && view->frame().height() == 44)
            band = view.get();
    ASSERT_TRUE(band);
    EXPECT_FLOAT_EQ(band->frame().midY(), wheel->frame().midY());
}

TEST(SegmentedControl, ChoosingASegmentSendsValueChangedOnce)
{
    HeadlessDriver driver;
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"Previous", "Next"});
    seg->setFrame(Rect(100, 100, 200, 30));
    seg->setSelectedSegmentIndex(0);
    int changes = 0;
    seg->addAction([&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    driver.window().addSubview(seg);
    driver.tap(Point{250, 115});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    driver.tap(Point{250, 115});
    EXPECT_EQ(changes, 1) << "the selected segment again changes nothing";
    seg->setEnabled(false, 0);
    driver.tap(Point{150, 115});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1) << "a disabled segment is not chosen";

    // Momentary: the action sees the segment, then nothing stays selected.
    seg->setEnabled(true, 0);
    seg->setMomentary(true);
    int seen = -2;
    seg->addAction([&](Control* c, const Event*) { seen = static_cast<SegmentedControl*>(c)->selectedSegmentIndex(); },
                   ControlEventValueChanged);
    driver.tap(Point{150, 115});
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);

    seg->insertSegmentWithTitle("Done", 2);
    EXPECT_EQ(seg->numberOfSegments(), 3);
    EXPECT_EQ(seg->titleForSegmentAtIndex(2), "Done");
    seg->removeSegmentAtIndex(7);
    EXPECT_EQ(seg->numberOfSegments(), 3);
    driver.render();
}
