#include "PromoClientTestSupport.h"

#include "PromoboardSDK/panel/PMPBNotificationBar.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "support/LogCapture.h"

#include "uikit/AlertView.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/TabBar.h"
#include "uikit/TabBarController.h"
#include "uikit/ViewController.h"

#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/PropertyList.h"

#include "graphics/BitmapContext.h"
#include "graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <cmath>

using Bar = PMPBNotificationBar;
using Store = PMPromoBoardNotificationTableDelegate;

namespace {

const ui::Rect kHost(0, 0, 320, 480);

// The bar in a headless window over an initialised client whose pending
// count the test sets, with no cached texts.
class PMPBNotificationBarTest : public promo_test::PromoClientTest {
protected:
    void SetUp() override
    {
        PromoClientTest::SetUp();
        PMSDKConfig::sharedInstance().setIsInitialized(true);
        (void)fnd::FileManager::removeItem(Bar::stringsFilePath());
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        (void)fnd::FileManager::removeItem(Bar::stringsFilePath());
        PromoClientTest::TearDown();
    }
    std::shared_ptr<Bar> place(std::shared_ptr<Bar> bar)
    {
        if (!root) {
            root = std::make_shared<ui::ViewController>();
            driver.setRootViewController(root);
            driver.runUntilIdle();
        }
        root->view()->addSubview(bar);
        bar->layoutIfNeeded();
        return bar;
    }
    static void pending(int count)
    {
        std::vector<PMSDKNotificationRef> list;
        for (int id = 1; id <= count; ++id)
            list.push_back(PMSDKNotification::notificationWithObject(notification(id)));
        store()->setNotifications(std::move(list));
    }
    static void postCounter(const std::string& fresh, const std::string& none)
    {
        fnd::NotificationCenter::defaultCenter().post(
            std::string(Store::kCounterNeedsUpdateNotification), static_cast<const void*>(nullptr),
            fnd::Value::dictionary({{"displayStringNew", fresh}, {"displayStringNone", none}}));
    }
    static void post(std::string_view name) { fnd::NotificationCenter::defaultCenter().post(std::string(name)); }

    ui::HeadlessDriver driver;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(PMPBNotificationBarTest, EachInitialiserPlacesTheBarAtTheBottomOfItsArea)
{
    auto tabs = std::make_shared<ui::TabBarController>();
    const ui::Float tabHeight = tabs->tabBar()->frame().height();
    struct Case {
        const char* name;
        std::shared_ptr<Bar> bar;
        ui::Rect frame;
        int setting;
    };
    const std::vector<Case> cases = {
        {"frame", Bar::initWithFrame(ui::Rect(50, 60, 320, 480)), {0, 436, 320, 44}, 2},
        {"frame, option", Bar::initWithFrame(kHost, 0), {0, 436, 320, 44}, 0},
        {"above a toolbar", Bar::initWithFrameContainingBottomToolbar(kHost), {0, 392, 320, 44}, 2},
        {"above a tab bar",
         Bar::initWithTabBarController(*tabs, 1),
         {0, 768 - tabHeight - 44, tabs->tabBar()->frame().width(), 44},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bar->frame(), c.frame);
        EXPECT_EQ(c.bar->displaySetting(), c.setting);
        EXPECT_EQ(c.bar->alpha(), 1.0f);
        EXPECT_FALSE(c.bar->showWhenCountIsZero());
        EXPECT_EQ(c.bar->animationStyle(), 0);
        EXPECT_EQ(c.bar->lblNotification()->frame(), ui::Rect(10, 0, c.frame.width() - 40, 44));
    }
}

TEST_F(PMPBNotificationBarTest, TheServicesTextsAreCachedAndShownUnderSettingTwoOnly)
{
    struct Case {
        int setting;
        std::string shown;
    } cases[] = {{1, "You have new notifications"}, {2, "Vous en avez"}};
    pending(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        (void)fnd::FileManager::removeItem(Bar::stringsFilePath());
        auto bar = place(Bar::initWithFrame(kHost, c.setting));
        bar->sdkIsInitialized();
        EXPECT_EQ(bar->youHaveNewNotifications(), "You have new notifications");
        postCounter("Vous en avez", "Vous n'en avez pas");
        EXPECT_EQ(bar->youHaveNewNotifications(), c.shown);
        EXPECT_EQ(bar->lblNotification()->text(), c.shown);
        const auto cached = fnd::PropertyList::propertyListWithContentsOfFile(Bar::stringsFilePath());
        ASSERT_TRUE(cached.ok());
        EXPECT_EQ(cached.value()["YOU_HAVE_NOTIFS"].string(), "Vous en avez");
        EXPECT_EQ(cached.value()["YOU_DONT_HAVE_NOTIFS"].string(), "Vous n'en avez pas");
        // A later bar starts from the cache, the English one excepted.
        auto next = Bar::initWithFrame(kHost, c.setting);
        EXPECT_EQ(next->youHaveNewNotifications(), c.setting == 1 ? "" : "Vous en avez");
        EXPECT_TRUE(next->localeHasBeenSet());
    }
}

TEST_F(PMPBNotificationBarTest, AnEmptyDictionaryIsLoggedAndNotCached)
{
    auto bar = Bar::initWithFrame(kHost);
    testing_support::LogCapture log;
    bar->saveLocalizedStringsWithDictionary({});
    EXPECT_TRUE(log.contains("Notice : PMPBNotificationBar::saveLocalizedStringsWithDictionary did not receive a "
                             "valid dictionary; will retry later"));
    EXPECT_FALSE(fnd::FileManager::fileExists(Bar::stringsFilePath()));
}

TEST_F(PMPBNotificationBarTest, ClosingThePanelWithNothingPendingHidesUnlessAskedToStay)
{
    pending(0);
    for (bool stays : {false, true}) {
        SCOPED_TRACE(stays);
        auto bar = place(Bar::initWithFrame(kHost));
        bar->sdkIsInitialized();
        bar->setAlpha(1);
        if (stays)
            bar->setShowWhenCountIsZero(true);
        post(PMPromoBoardSDK::kNotificationsUnloadedNotification);
        driver.advance(Bar::kMoveDuration);
        EXPECT_EQ(bar->alpha(), stays ? 1.0f : 0.0f);
        EXPECT_EQ(bar->lblNotification()->text(), "You have no new notifications");
        EXPECT_TRUE(bar->notificationCountLabel()->isHidden());
    }
}

TEST_F(PMPBNotificationBarTest, ShowOnlyFromAlphaZeroAndHideOnlyFromAlphaOne)
{
    auto bar = place(Bar::initWithFrame(kHost));
    bar->showBar();
    EXPECT_EQ(bar->transform(), ui::AffineTransform::identity()) << "already shown";
    bar->setAlpha(0.5f);
    bar->hideBar();
    EXPECT_EQ(bar->transform(), ui::AffineTransform::identity()) << "mid-fade";
    bar->setAlpha(1);
    bar->hideBar();
    EXPECT_EQ(bar->alpha(), 0.0f);
    EXPECT_EQ(bar->transform(), ui::AffineTransform::makeTranslation(0, 44));
    PMSDKConfig::sharedInstance().setIsInitialized(false);
    bar->showBar();
    EXPECT_EQ(bar->alpha(), 0.0f) << "not before the client is initialised";
}

TEST_F(PMPBNotificationBarTest, EachStyleHidesByUndoingItsShowMove)
{
    struct Case {
        int style;
        ui::AffineTransform hidden;
    } cases[] = {{0, ui::AffineTransform::makeTranslation(0, 44)},
                 {1, ui::AffineTransform::makeTranslation(-320, 0)},
                 {2, ui::AffineTransform::makeTranslation(320, 0)},
                 {7, ui::AffineTransform::makeTranslation(0, 44)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto bar = place(Bar::initWithFrame(kHost));
        bar->setAnimationStyle(c.style);
        bar->hideBar();
        driver.advance(Bar::kMoveDuration);
        EXPECT_EQ(bar->transform(), c.hidden);
        bar->showBar();
        driver.advance(Bar::kMoveDuration);
        EXPECT_EQ(bar->transform(), ui::AffineTransform::identity());
        EXPECT_EQ(bar->alpha(), 1.0f);
    }
}

TEST_F(PMPBNotificationBarTest, TheFlipTurnsBackOverSixTenthsOfASecond)
{
    auto bar = place(Bar::initWithFrame(kHost));
    bar->setAnimationStyle(Bar::kFlip);
    bar->setAlpha(0);
    bar->showBar();
    const ui::BasicAnimation* flip = bar->layer().animationForKey("flip");
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->keyPath, "transform.rotation.x");
    EXPECT_EQ(flip->fromValue, -4.712389);
    EXPECT_EQ(flip->toValue, 0);
    EXPECT_EQ(flip->duration, 0.6);
    EXPECT_EQ(flip->timingFunction, ui::ViewAnimationCurve::EaseInOut);
    EXPECT_EQ(flip->fillMode, ui::AnimationFillMode::Forwards);
    EXPECT_NEAR(bar->layer().presentationRotationX(driver.now()), -4.712389, 1e-9);
    driver.advance(0.3);
    EXPECT_NEAR(bar->layer().presentationRotationX(driver.now()), -4.712389 / 2, 1e-6);
    driver.advance(0.3);
    EXPECT_EQ(bar->layer().presentationRotationX(driver.now()), 0);

    bar->hideBar();
    const ui::BasicAnimation* back = bar->layer().animationForKey("flipBack");
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->fromValue.has_value());
    EXPECT_EQ(back->toValue, -4.712389);
    EXPECT_EQ(back->fillMode, ui::AnimationFillMode::Both);
    driver.advance(0.6);
    EXPECT_NEAR(bar->layer().presentationRotationX(driver.now()), -4.712389, 1e-9) << "held edge on";
}

TEST_F(PMPBNotificationBarTest, WhileThePanelIsOpenOnlyTheCountFollows)
{
    auto bar = place(Bar::initWithFrame(kHost));
    bar->sdkIsInitialized();
    pending(3);
    PMSDKConfig::sharedInstance().setIsDisplayed(true);
    bar->lblNotification()->setText("before");
    bar->setAlpha(0);
    postCounter("New", "None");
    EXPECT_EQ(bar->notificationCountLabel()->text(), "3");
    EXPECT_EQ(bar->lblNotification()->text(), "before");
    EXPECT_EQ(bar->alpha(), 0.0f);
    // Once it is closed, the next update shows the bar again.
    PMSDKConfig::sharedInstance().setIsDisplayed(false);
    postCounter("New", "None");
    EXPECT_EQ(bar->alpha(), 1.0f);
    EXPECT_EQ(bar->lblNotification()->text(), "New");
    EXPECT_FALSE(bar->notificationCountLabel()->isHidden());
}

TEST_F(PMPBNotificationBarTest, TheBubbleFitsItsTextTenPointsFromTheRightEdge)
{
    auto bar = place(Bar::initWithFrame(kHost));
    for (const char* count : {"1", "128"}) {
        SCOPED_TRACE(count);
        bar->notificationCountLabel()->setText(count);
        const ui::Size fitted = bar->notificationCountLabel()->sizeThatFits(ui::Size{0, 0});
        EXPECT_EQ(bar->notificationCountLabel()->frame(),
                  ui::Rect(320 - (fitted.width + 10) - 10, 22 - fitted.height / 2, fitted.width + 10, fitted.height));
    }
}

TEST_F(PMPBNotificationBarTest, ATouchOpensThePanel)
{
    pending(1);
    auto bar = place(Bar::initWithFrame(kHost));
    // The client has not started, on a machine that is online: the panel's
    // opener says that the service cannot be reached.
    driver.tap(ui::Point{100, 458});
    driver.runUntilIdle();
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->message(),
              PMTranslator::sharedInstance().localizedStringForKey("PROMPT_SERVICE_UNREACHABLE"));
}

// The bar's own drawing, with a red-to-blue fill so each part shows in one
// channel: green only comes from the white hairline and the gloss.
TEST_F(PMPBNotificationBarTest, DrawsItsFillTheTwoHairlinesAndTheGlossOnTheTopHalf)
{
    struct BarPixel {
        int red, green, blue;
    };
    const auto drawn = [](bool glossy) {
        auto bar = Bar::initWithFrame(kHost);
        bar->setLightColor(ui::Color::rgba(1, 0, 0, 1));
        bar->setDarkColor(ui::Color::rgba(0, 0, 1, 1));
        bar->setHasGlossyEffect(glossy);
        const ui::Rect area = bar->bounds();
        EXPECT_TRUE(gfx::beginImageContext(area.size));
        bar->drawRect(area);
        const gfx::ImageRef picture = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
        const std::vector<uint8_t> argb = picture->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst);
        const size_t width = picture->bitmap()->width();
        return [argb, width](int y) {
            const size_t i = (size_t(y) * width + width / 2) * 4;
            return BarPixel{argb[i + 1], argb[i + 2], argb[i + 3]};
        };
    };
    const auto plain = drawn(false);
    const auto glossy = drawn(true);

    // One-point lines centred on whole rows cover half of each row beside
    // them: the dark one half of the top row, the white one half of the top
    // and half of the next.
    EXPECT_NEAR(plain(0).blue, 148, 8) << "the dark hairline along the top";
    EXPECT_NEAR(plain(0).green, 19, 6);
    EXPECT_NEAR(plain(1).green, 38, 6) << "the white hairline below it";
    EXPECT_GT(plain(1).red, 240);
    EXPECT_EQ(plain(2).green, 0);
    EXPECT_NEAR(plain(22).red, plain(22).blue, 12) << "the fill is halfway at the middle";
    EXPECT_GT(plain(43).blue, 240) << "and dark at the bottom";
    EXPECT_LT(plain(43).red, 15);
    EXPECT_EQ(plain(10).green, 0);

    EXPECT_GT(glossy(10).green, 30) << "the gloss lightens the top half";
    EXPECT_EQ(glossy(30).green, 0) << "and only the top half";
    EXPECT_EQ(glossy(30).red, plain(30).red);
}

}  // namespace
