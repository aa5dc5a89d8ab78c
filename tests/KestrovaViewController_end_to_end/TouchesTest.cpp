// The picture's raw touches on the main screen: taps toggle the toolbars,
// moves pan the picture unless an effect is being tried, a pinch never
// leaves it below its fit, and a shake is announced.

#include "MainScreenTest.h"

#include "foundation/NotificationCenter.h"

namespace {

using kestrova_test::MainScreenTest;

class TouchesTest : public MainScreenTest {
protected:
    static ui::Point pictureCentre(KestrovaViewController& c)
    {
        const ui::Rect shown = shownPicture(c);
        return ui::Point(shown.midX(), shown.midY());
    }
};

TEST_F(TouchesTest, ATapTogglesTheToolbarsAfterTheFingerLiftsAndADoubleTapDoesNot)
{
    auto c = showMainScreenWithPhoto(300, 200);
    const ui::Point p = pictureCentre(*c);
    driver.tap(p);
    driver.advance(0.19);
    EXPECT_FALSE(c->root_toolbars_hidden()) << "a second tap may still come";
    driver.advance(0.02);
    EXPECT_TRUE(c->root_toolbars_hidden());
    driver.advance(1);

    driver.tap(p);
    driver.advance(0.21);
    EXPECT_FALSE(c->root_toolbars_hidden()) << "the next tap shows them again";
    driver.advance(1);

    driver.doubleTap(p);
    driver.advance(1);
    EXPECT_FALSE(c->root_toolbars_hidden());
}

TEST_F(TouchesTest, OneFingerPansThePictureUnlessTheEffectToolbarIsOpen)
{
    auto c = showMainScreenWithPhoto(300, 200);
    const ui::Point from = pictureCentre(*c);
    const ui::Point before = c->iv()->image_view()->center();
    driver.drag(from, ui::Point(from.x + 40, from.y + 30));
    EXPECT_FLOAT_EQ(c->iv()->image_view()->center().x, before.x + 40);
    EXPECT_FLOAT_EQ(c->iv()->image_view()->center().y, before.y + 30);
    driver.advance(1);
    EXPECT_FALSE(c->root_toolbars_hidden()) << "a moved finger is no tap";

    // An effect without a centre: no crosshair to drag, and the picture
    // under the preview does not move.
    c->on_selected_pp(c->get_pp_with_name("Invert Image"));
    ASSERT_TRUE(waitForPreview(*c));
    settle();
    const ui::Point previewed = c->iv()->image_view()->center();
    const ui::Point start = pictureCentre(*c);
    driver.drag(start, ui::Point(start.x - 50, start.y + 20));
    EXPECT_EQ(c->iv()->image_view()->center(), previewed);
    EXPECT_FALSE(c->isCrosshairDragged());
}

TEST_F(TouchesTest, APinchThatEndsBelowTheFitSpringsBackCentredAndAZoomInStays)
{
    auto c = showMainScreenWithPhoto(1600, 1000);
    const ui::Rect fitted = shownPicture(*c);
    const float fit = c->iv()->scale();
    // Off the centre, so that a zoom out about it leaves the middle.
    const ui::Point at(fitted.minX() + fitted.width() / 4, fitted.midY());
    struct Case {
        const char* name;
        ui::Float from, to;  // the fingers' distance
        ui::TouchPhase end;
        bool springsBack;
    };
    for (const Case& tc : {Case{"a zoom out the fingers lift from", 300, 100, ui::TouchPhase::Ended, true},
                           Case{"a zoom out the system cancels", 300, 100, ui::TouchPhase::Cancelled, true},
                           Case{"a zoom in", 100, 300, ui::TouchPhase::Ended, false}}) {
        SCOPED_TRACE(tc.name);
        c->iv()->fit_image();
        const auto fingers = [&](ui::TouchPhase phase, ui::Float distance) {
            driver.window().sendTouches(
                {{1, phase, {at.x - distance / 2, at.y}}, {2, phase, {at.x + distance / 2, at.y}}});
        };
        fingers(ui::TouchPhase::Began, tc.from);
        fingers(ui::TouchPhase::Moved, (tc.from + tc.to) / 2);
        fingers(ui::TouchPhase::Moved, tc.to);
        const float pinched = c->iv()->scale();
        ASSERT_EQ(pinched < fit, tc.springsBack) << "the pinch itself goes below the fit, or above";
        fingers(tc.end, tc.to);
        driver.advance(1);
        if (!tc.springsBack) {
            EXPECT_FLOAT_EQ(c->iv()->scale(), pinched);
            continue;
        }
        EXPECT_FLOAT_EQ(c->iv()->scale(), fit);
        const ui::Rect back = shownPicture(*c);
        EXPECT_NEAR(back.midX(), fitted.midX(), 0.5);
        EXPECT_NEAR(back.midY(), fitted.midY(), 0.5);
        EXPECT_NEAR(back.width(), fitted.width(), 0.5);
    }
}

TEST_F(TouchesTest, TouchesOutsideThePictureAreIgnored)
{
    auto c = showMainScreenWithPhoto(300, 200);
    // The top toolbar's empty part.
    driver.tap(ui::Point(500, 30));
    driver.advance(1);
    EXPECT_FALSE(c->root_toolbars_hidden());
}

TEST_F(TouchesTest, AShakeIsAnnouncedWithTheScreenAsObject)
{
    auto c = showMainScreenWithPhoto(300, 200);
    EXPECT_TRUE(c->becomeFirstResponder());
    std::vector<const void*> objects;
    auto observation = fnd::NotificationCenter::defaultCenter().observe(kKestrovaViewShakeEndedNotification, nullptr,
                                                                        [&](const fnd::Notification& n) {
                                                                            objects.push_back(n.object());
                                                                            EXPECT_TRUE(n.userInfo().isNull());
                                                                        });
    driver.shake();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0], static_cast<const void*>(c.get()));
    c->resignFirstResponder();
}

}  // namespace
