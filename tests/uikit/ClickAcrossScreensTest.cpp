// Clicks while screens come and go: the rest of a double click never presses
// the screen that comes to the front, a screen in its transition or a
// waiting overlay fading in takes no press, and a deliberate click
// afterwards, or a double click on one screen, still acts.

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Long enough for a transition to end and a new click not to continue a series.
constexpr double kPause = 0.6;
constexpr double kFade = 0.5;

// A screen of the window with one button, every press of it noted in the
// shared log under the button's name.
class OneButtonScreen : public ViewController {
public:
    OneButtonScreen(std::vector<std::string>& log, std::string name, Rect buttonFrame)
        : log_(log), name_(std::move(name)), buttonFrame_(buttonFrame)
    {
    }
    void viewDidLoad() override
    {
        button_ = Button::buttonWithType(ButtonType::RoundedRect);
        button_->setFrame(buttonFrame_);
        button_->setTitle(name_);
        button_->addAction(
            [this](Control*, const Event*) {
                log_.push_back(name_);
                if (onPress)
                    onPress();
            },
            ControlEventTouchUpInside);
        view()->addSubview(button_);
    }
    Button& button() { return *button_; }
    std::function<void()> onPress;

private:
    std::vector<std::string>& log_;
    std::string name_;
    Rect buttonFrame_;
    std::shared_ptr<Button> button_;
};

class ClickAcrossScreens : public testing::Test {
protected:
    void SetUp() override
    {
        beneath = std::make_shared<OneButtonScreen>(log, "beneath", Rect(300, 300, 400, 200));
        driver.setRootViewController(beneath);
    }
    // A screen laid over the one beneath as a plain subview of its view, as
    // the caption form is, with its button over the button beneath.
    std::shared_ptr<OneButtonScreen> layOver(const std::string& name)
    {
        auto over = std::make_shared<OneButtonScreen>(log, name, Rect(350, 350, 300, 100));
        over->view()->setFrame(driver.window().bounds());
        beneath->view()->addSubview(over->view());
        return over;
    }
    static void fadeOutAndRemove(const std::shared_ptr<OneButtonScreen>& screen)
    {
        const ViewRef view = screen->view();
        View::animate(
            kFade, 0, 0, [view] { view->setAlpha(0); }, [view](bool) { view->removeFromSuperview(); });
    }
    Point buttonCentre(OneButtonScreen& screen) { return driver.centerOf(screen.button()); }

    HeadlessDriver driver;
    std::vector<std::string> log;
    std::shared_ptr<OneButtonScreen> beneath;
};

TEST_F(ClickAcrossScreens, ADoubleClickOnAButtonThatClosesItsScreenPressesNothingBeneath)
{
    struct Case {
        const char* name;
        bool fades;
    };
    for (const Case c : {Case{"fading out", true}, Case{"taken away at once", false}}) {
        SCOPED_TRACE(c.name);
        driver.advance(kPause);  // no series with the clicks of the case before
        log.clear();
        auto form = layOver("close");
        std::weak_ptr<OneButtonScreen> weakForm = form;
        form->onPress = [weakForm, fades = c.fades] {
            auto f = weakForm.lock();
            if (fades)
                fadeOutAndRemove(f);
            else
                f->view()->removeFromSuperview();
        };
        const Point p = buttonCentre(*form);
        driver.tap(p);
        driver.advance(0.1);
        driver.tap(p);
        driver.advance(0.1);
        driver.tap(p);
        EXPECT_EQ(log, std::vector<std::string>{"close"}) << "neither the second nor a third click goes beneath";
        driver.advance(kPause);
        EXPECT_FALSE(form->view()->superview());
        driver.tap(p);
        EXPECT_EQ(log, (std::vector<std::string>{"close", "beneath"})) << "a click after the transition acts";
    }
}

TEST_F(ClickAcrossScreens, ADoubleClickOnAnAlertsButtonPressesNothingOnTheScreenBeneath)
{
    // A button beneath covering the whole window lies under the alert's.
    beneath->button().setFrame(driver.window().bounds());
    struct ButtonNotes : AlertViewDelegate {
        std::vector<std::string>* log = nullptr;
        void alertViewClickedButtonAtIndex(AlertView& alert, int index) override
        {
            log->push_back(alert.buttonTitleAtIndex(index));
        }
    };
    auto recorder = std::make_shared<ButtonNotes>();
    recorder->log = &log;
    auto alert = AlertView::create("Saved", "The photo is in Documents.", recorder, "OK");
    alert->show();
    driver.advance(kPause);
    View* ok = alert->buttonViewWithTitle("OK");
    ASSERT_TRUE(ok);
    const Point p = driver.centerOf(*ok);
    driver.doubleTap(p);
    EXPECT_EQ(log, std::vector<std::string>{"OK"});
    driver.advance(kPause);
    EXPECT_FALSE(AlertView::visibleAlert());
    driver.tap(p);
    EXPECT_EQ(log, (std::vector<std::string>{"OK", "beneath"}));
}

TEST_F(ClickAcrossScreens, AScreenThatAppearsUnderThePointerTakesNoPressUntilItIsUpAndTheSeriesHasEnded)
{
    struct Case {
        const char* name;
        bool fadesIn;
    };
    for (const Case c : {Case{"shown at once", false}, Case{"fading in", true}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        std::shared_ptr<OneButtonScreen> opened;
        beneath->onPress = [&] {
            opened = layOver("opened");
            if (c.fadesIn) {
                opened->view()->setAlpha(0);
                View::animate(kFade, 0, 0, [view = opened->view()] { view->setAlpha(1); });
            }
        };
        const Point p = buttonCentre(*beneath);
        driver.doubleTap(p);
        ASSERT_TRUE(opened);
        EXPECT_EQ(log, std::vector<std::string>{"beneath"});
        // Out of the series, but perhaps still fading in.
        driver.advance(0.4);
        driver.tap(p);
        const std::vector<std::string> stillFading{"beneath"}, upAlready{"beneath", "opened"};
        EXPECT_EQ(log, c.fadesIn ? stillFading : upAlready);
        driver.advance(kPause);
        log.clear();
        driver.tap(p);
        EXPECT_EQ(log, std::vector<std::string>{"opened"});
        beneath->onPress = nullptr;
        opened->view()->removeFromSuperview();
        driver.advance(kPause);
    }
}

// A button that sends puts up a waiting overlay (a plain view, no screen)
// that fades in: it covers the button from the moment it is added, so the
// rest of a double click, or any click while the request runs, acts on
// nothing. Once the request has ended the overlay fades away, and a click
// then, even during that fade, presses the button again.
TEST_F(ClickAcrossScreens, AWaitingOverlayCoversItsButtonFromTheMomentItIsAdded)
{
    constexpr double kOverlayFade = 0.2;
    std::shared_ptr<View> overlay;
    beneath->onPress = [&] {
        overlay = std::make_shared<View>(driver.window().bounds());
        overlay->setAlpha(0);
        beneath->view()->addSubview(overlay);
        View::animate(kOverlayFade, [view = overlay] { view->setAlpha(1); });
    };
    const Point p = buttonCentre(*beneath);
    driver.tap(p);
    driver.advance(0.06);  // within the overlay's fade
    driver.tap(p);
    EXPECT_EQ(log, std::vector<std::string>{"beneath"}) << "the rest of the double click, during the fade";
    driver.advance(kPause);
    driver.tap(p);
    EXPECT_EQ(log, std::vector<std::string>{"beneath"}) << "a click while the overlay is up";

    // The request ends: the overlay fades away and the button acts again,
    // during that fade already and after it.
    beneath->onPress = nullptr;
    View::animate(
        kOverlayFade, [view = overlay] { view->setAlpha(0); }, [view = overlay](bool) { view->removeFromSuperview(); });
    driver.advance(0.05);
    driver.tap(p);
    EXPECT_EQ(log, (std::vector<std::string>{"beneath", "beneath"})) << "what fades away covers nothing";
    driver.advance(kPause);
    EXPECT_FALSE(overlay->superview());
    driver.tap(p);
    EXPECT_EQ(log, (std::vector<std::string>{"beneath", "beneath", "beneath"}));
}

TEST_F(ClickAcrossScreens, QuickClicksOnOneScreenOrOnTwoScreensSideBySideAllAct)
{
    // A double click on one button is two presses (a text field's word selection rests on it).
    const Point p = buttonCentre(*beneath);
    driver.doubleTap(p);
    EXPECT_EQ(log, (std::vector<std::string>{"beneath", "beneath"}));
    // Two screens side by side, their buttons 10 points apart: a quick click
    // on each is one press each, as nothing changed under the first.
    log.clear();
    auto left = std::make_shared<OneButtonScreen>(log, "left", Rect(0, 0, 100, 40));
    auto right = std::make_shared<OneButtonScreen>(log, "right", Rect(0, 0, 100, 40));
    left->view()->setFrame(Rect(0, 600, 100, 40));
    right->view()->setFrame(Rect(110, 600, 100, 40));
    beneath->view()->addSubview(left->view());
    beneath->view()->addSubview(right->view());
    driver.tap(Point{95, 620});
    driver.tap(Point{115, 620});
    EXPECT_EQ(log, (std::vector<std::string>{"left", "right"}));
}

TEST_F(ClickAcrossScreens, AReleaseAfterThePressedScreenWasTakenAwayActsOnNothing)
{
    auto form = layOver("close");
    const Point p = buttonCentre(*form);
    std::vector<std::string> events;
    form->button().addAction([&](Control*, const Event*) { events.push_back("cancel"); }, ControlEventTouchCancel);
    driver.touchDown(p);
    form->view()->removeFromSuperview();
    driver.touchUp(p);
    EXPECT_TRUE(log.empty()) << "neither the gone button nor the one beneath";
    EXPECT_EQ(events, std::vector<std::string>{"cancel"});
    EXPECT_EQ(driver.window().activeTouchCount(), 0u);
}

}  // namespace
