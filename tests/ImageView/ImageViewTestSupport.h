#pragma once

#include "ImageView/VTImageView.h"

#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace image_view_test {

// The main screen's part in the image view's life: it owns the view, sets
// the zoom maximum and the fit rectangle, and forwards its touch sets.
class Owner : public ui::View {
public:
    using View::View;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override { imageView->touchesMoved(touches); }
    void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override { imageView->touchesEnded(touches); }
    std::shared_ptr<VTImageView> imageView;
};

// A full-screen image view with the main screen's fit rectangle and maximum.
class ImageViewTest : public testing::Test {
protected:
    static inline const ui::Rect kFitRect{5, 71, 750, 684};

    void SetUp() override
    {
        owner = std::make_shared<Owner>(ui::Rect(0, 0, 1024, 768));
        view = std::make_shared<VTImageView>(ui::Rect(0, 0, 1024, 768));
        owner->imageView = view;
        owner->setMultipleTouchEnabled(true);
        view->setMultipleTouchEnabled(true);
        owner->addSubview(view);
        driver.window().addSubview(owner);
        view->setScale_max(2.0f);
        view->setFit_rect(kFitRect);
    }

    void send(std::vector<ui::TouchInput> inputs) { driver.window().sendTouches(inputs); }
    // One finger, one move.
    void drag(ui::Point from, ui::Point to)
    {
        send({{1, ui::TouchPhase::Began, from}});
        send({{1, ui::TouchPhase::Moved, to}});
        send({{1, ui::TouchPhase::Ended, to}});
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<Owner> owner;
    std::shared_ptr<VTImageView> view;
};

inline bool isFinite(const ui::AffineTransform& t)
{
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
        std::isfinite(t.tx) && std::isfinite(t.ty);
}

inline void expectNear(ui::Point actual, ui::Point expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline void expectNear(const ui::Rect& actual, const ui::Rect& expected, float tolerance = 1e-3f)
{
    expectNear(actual.origin, expected.origin, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

inline void expectScale(const ui::AffineTransform& t, float scale)
{
    EXPECT_NEAR(t.a, scale, 1e-5);
    EXPECT_NEAR(t.d, scale, 1e-5);
    EXPECT_NEAR(t.b, 0, 1e-5);
    EXPECT_NEAR(t.c, 0, 1e-5);
}

}  // namespace image_view_test
