#pragma once

#include "uikit/View.h"

#include <string>
#include <vector>

namespace testing_support {

// A view that notes the touch messages it gets, in order ("began 1",
// "moved 1", "ended 1", "cancelled": the phase and the number of touches),
// with each began touch's tap count and each move's location and previous
// location in the view.
class TouchLog : public ui::View {
public:
    using ui::View::View;

    std::vector<std::string> log;
    std::vector<int> tapCounts;
    std::vector<ui::Point> locations, previous;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event&) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event&) override;
};

}  // namespace testing_support
