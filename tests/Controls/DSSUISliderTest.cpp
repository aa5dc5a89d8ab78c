#include "Controls/DSSUISlider.h"

#include "SliderTestSupport.h"

#include <utility>
#include <vector>

namespace {

struct RecordingOwner : DSSUISliderDelegate {
    std::vector<std::pair<std::string, int>> calls;
    void dssuislider_value_did_changed_for_button_with_index(DSSUISlider&, int index) override
    {
        calls.push_back({"changed", index});
    }
    void dssuislider_drag_did_end_for_button_with_index(DSSUISlider&, int index) override
    {
        calls.push_back({"ended", index});
    }
};

class DSSUISliderTest : public controls_test::SliderScreenTest {};

TEST_F(DSSUISliderTest, ADragMovesOneThumbByValueUnitsAndStopsAtTheEndOfTheRange)
{
    // Values 0 .. 100 over x 20 .. 220: two value units per point.
    auto slider =
        place(std::make_shared<DSSUISlider>(ui::Rect(0, 100, 240, 40), 2, ui::Size{30, 30}, 0, 100, 20, 220));
    auto owner = std::make_shared<RecordingOwner>();
    slider->setDelegate(owner);
    slider->setValueForButton(1, 50);
    EXPECT_EQ(slider->button(1)->center().x, 120);

    const ui::Point start = driver.centerOf(*slider->button(1));
    driver.drag(start, {start.x + 20, start.y}, 2);
    EXPECT_FLOAT_EQ(slider->valueForButton(1), 60);
    EXPECT_FLOAT_EQ(slider->valueForButton(0), 0);

    owner->calls.clear();
    driver.drag(driver.centerOf(*slider->button(1)), {1000, start.y}, 4);
    EXPECT_FLOAT_EQ(slider->valueForButton(1), 100);
    EXPECT_EQ(slider->button(1)->center().x, 220);
    ASSERT_FALSE(owner->calls.empty());
    EXPECT_EQ(owner->calls.back(), (std::pair<std::string, int>{"ended", 1}));
    for (size_t i = 0; i + 1 < owner->calls.size(); ++i)
        EXPECT_EQ(owner->calls[i], (std::pair<std::string, int>{"changed", 1}));
}

}  // namespace
