#pragma once

#include "support/ScreenTest.h"

#include "uikit/Control.h"
#include "uikit/ViewController.h"

#include <memory>

namespace controls_test {

// A screen holding the views under test at window coordinates.
class SliderScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { show(host); }

    template <class V>
    std::shared_ptr<V> place(std::shared_ptr<V> view)
    {
        host->view()->addSubview(view);
        return view;
    }

    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
};

// Counts the control events a control sends.
struct EventCounter {
    explicit EventCounter(ui::Control& control)
    {
        control.addAction([this](ui::Control*, const ui::Event*) { ++valueChanged; }, ui::ControlEventValueChanged);
        control.addAction([this](ui::Control*, const ui::Event*) { ++touchUpInside; }, ui::ControlEventTouchUpInside);
    }
    int valueChanged = 0;
    int touchUpInside = 0;
};

}  // namespace controls_test
