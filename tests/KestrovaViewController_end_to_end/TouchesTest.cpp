// The picture's raw touches on the main screen: taps toggle the toolbars,
// moves pan the picture unless an effect is being tried, and a shake is
// announced.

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
