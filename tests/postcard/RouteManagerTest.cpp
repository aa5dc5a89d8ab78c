#include "PostcardSessionTestSupport.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/screens/PCOrderManagerHolder.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/views/PCLoadingView.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"

#include "uikit/AlertView.h"
#include "uikit/HeadlessDriver.h"

#include <gtest/gtest.h>

using testing_support::PostcardFakeService;

namespace {

// A stand-in for every postcard screen: its name, the order it was handed,
// and, as the sign-in screen, the delegate it answers.
class StubScreen : public ui::ViewController, public PCOrderManagerHolder {
public:
    StubScreen(std::string n, PCScreenArguments arguments) : name(std::move(n)), args(std::move(arguments)) {}
    std::shared_ptr<PCOrderManager> orderManager() const override { return args.orderManager; }
    std::string name;
    PCScreenArguments args;
};

// What one request for the next screen received.
struct Outcome {
    int calls = 0;
    std::shared_ptr<StubScreen> next;
};

constexpr const char* kScreenNames[] = {PCScreenRegistry::kCropView, PCScreenRegistry::kMessageView,
                                        PCScreenRegistry::kAuthView, PCScreenRegistry::kContactsViewController,
                                        PCScreenRegistry::kOrderViewController};

class PostcardRouter : public postcard_test::PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        PCModalManager::sharedManager().resetForTesting();
        for (const char* name : kScreenNames)
            PCScreenRegistry::registerMaker(name, [this, name](const PCScreenArguments& arguments) {
                auto screen = std::make_shared<StubScreen>(name, arguments);
                made.push_back(screen);
                return screen;
            });
        router = PCRouteManager::init();
        asking = std::make_shared<StubScreen>("asking", PCScreenArguments{PCOrderManager::init(), {}});
        driver.setRootViewController(asking);
    }

    void TearDown() override
    {
        // The stand-ins record into this fixture: none may outlive it.
        for (const char* name : kScreenNames)
            PCScreenRegistry::registerMaker(name, {});
        ui::AlertView::dismissAllWithoutCallbacks();
        PCModalManager::sharedManager().resetForTesting();
        PostcardSessionTest::TearDown();
    }

    void ask(int route, Outcome& outcome, const std::shared_ptr<ui::ViewController>& from = nullptr)
    {
        router->createNextControllerForCurrentRoute(route, from ? from : asking,
                                                    [&outcome](const std::shared_ptr<ui::ViewController>& next) {
                                                        ++outcome.calls;
                                                        outcome.next = std::dynamic_pointer_cast<StubScreen>(next);
                                                    });
    }

    std::string nameOf(const Outcome& outcome) const { return outcome.next ? outcome.next->name : "nil"; }

    bool overlayShown() const
    {
        for (const auto& view : asking->view()->subviews())
            if (dynamic_cast<PCLoadingView*>(view.get()))
                return true;
        return false;
    }

    // Signs in (or not) and runs one hello, so that later guarded steps need none.
    void completeAHello(bool signedIn)
    {
        session->updateCardApiAuthentication(signedIn);
        postcard_test::HelloOutcome hello;
        auto manager = makeHelloManager(hello);
        manager->retrieveHello();
        ASSERT_TRUE(waitFor([&] { return hello.calls == 1; })) << service->log();
        ASSERT_TRUE(hello.verification);
    }

    StubScreen* presentedCard() const
    {
        const auto& pairs = PCModalManager::sharedManager()._modalViewPairs();
        return pairs.empty() ? nullptr : dynamic_cast<StubScreen*>(pairs.front()->presentedViewController.get());
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<PCRouteManager> router;
    std::shared_ptr<StubScreen> asking;
    std::vector<std::shared_ptr<StubScreen>> made;
};

TEST_F(PostcardRouter, StepNumbersFollowTheSkippedSteps)
{
    struct Case {
        bool skipCrop, skipPersonalize;
        int total;
        std::vector<std::string> texts;  // routes 1, 2 and 3
    };
    const std::vector<Case> cases = {
        {false, false, 4, {"Continue to Step 2 (of 4)", "Continue to Step 3 (of 4)", "Continue to Step 4 (of 4)"}},
        {true, false, 3, {"Continue to Step 2 (of 3)", "Continue to Step 2 (of 3)", "Continue to Step 3 (of 3)"}},
        {false, true, 3, {"Continue to Step 2 (of 3)", "Continue to Step 3 (of 3)", "Continue to Step 3 (of 3)"}},
        {true, true, 2, {"Continue to Step 2 (of 2)", "Continue to Step 2 (of 2)", "Continue to Step 2 (of 2)"}},
    };
    for (const Case& c : cases) {
        router->setShouldSkipCrop(c.skipCrop);
        router->setShouldSkipPersonalize(c.skipPersonalize);
        EXPECT_EQ(router->totalNumberOfSteps(), c.total);
        for (int route = 1; route <= 3; ++route)
            EXPECT_EQ(router->continueStringForCurrentRoute(route), c.texts[size_t(route - 1)]) << route;
        EXPECT_EQ(router->nextStepNumberForCurrentRoute(0), 0);
        EXPECT_EQ(router->nextStepNumberForCurrentRoute(4), 0);
    }
}

TEST_F(PostcardRouter, TheFirstStepsAndUnknownRoutesAnswerAtOnce)
{
    struct Case {
        bool skipCrop;
        int route;
        const char* next;
    };
    const std::vector<Case> cases = {
        {false, 0, PCScreenRegistry::kCropView},
        {false, 1, PCScreenRegistry::kMessageView},
        {true, 0, PCScreenRegistry::kMessageView},
        {false, 7, "nil"},
        {false, -1, "nil"},
    };
    for (const Case& c : cases) {
        router->setShouldSkipCrop(c.skipCrop);
        Outcome outcome;
        ask(c.route, outcome);
        EXPECT_EQ(outcome.calls, 1) << c.route;
        EXPECT_EQ(nameOf(outcome), c.next) << c.route;
    }
    EXPECT_TRUE(service->requestsTo("/hello").empty()) << "none of them is guarded";

    PCScreenRegistry::registerMaker(PCScreenRegistry::kCropView, {});
    testing_support::LogCapture log;
    Outcome unknown;
    ask(0, unknown);
    EXPECT_EQ(unknown.calls, 1);
    EXPECT_EQ(nameOf(unknown), "nil") << "a screen nobody registered";
    EXPECT_TRUE(log.contains("PCCropView")) << log.text();
}

TEST_F(PostcardRouter, AGuardedStepWaitsForTheHelloBehindTheOverlay)
{
    session->updateCardApiAuthentication(true);
    Outcome outcome;
    ask(2, outcome);
    EXPECT_EQ(outcome.calls, 0) << "the hello is running";
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    EXPECT_EQ(nameOf(outcome), PCScreenRegistry::kContactsViewController);
    EXPECT_EQ(outcome.next->args.orderManager, asking->orderManager()) << "the asking screen's order goes on";
    driver.advance(PCLoadingView::kMinimumDuration);
    driver.finishAnimations();
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(router->helloManager());

    // With a verification and a hello done in this run, no request and no overlay.
    Outcome again;
    ask(3, again, outcome.next);
    EXPECT_EQ(again.calls, 1) << "the completion ran before the call returned";
    EXPECT_EQ(nameOf(again), PCScreenRegistry::kOrderViewController);
    EXPECT_EQ(again.next->args.orderManager, outcome.next->orderManager()) << "the recipient list's order";
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(service->requestsTo("/hello").size(), 1u);
}

TEST_F(PostcardRouter, SignedOutTheSignInScreenDecides)
{
    completeAHello(false);
    for (const bool signIn : {false, true}) {
        SCOPED_TRACE(signIn ? "signed in" : "cancelled");
        Outcome outcome;
        ask(2, outcome);
        EXPECT_EQ(outcome.calls, 0);
        StubScreen* auth = presentedCard();
        ASSERT_TRUE(auth) << "the sign-in screen in a card";
        EXPECT_EQ(auth->name, PCScreenRegistry::kAuthView);
        EXPECT_EQ(PCModalManager::sharedManager()._modalViewPairs().front()->owner, asking);
        auto authDelegate = auth->args.authDelegate.lock();
        ASSERT_TRUE(authDelegate);
        EXPECT_FALSE(session->loggedIntoCardApi());

        authDelegate->authViewControllerDidFinish(*auth, signIn);
        EXPECT_EQ(outcome.calls, signIn ? 1 : 0);
        EXPECT_EQ(nameOf(outcome), signIn ? PCScreenRegistry::kContactsViewController : "nil");
        EXPECT_EQ(session->loggedIntoCardApi(), signIn);
        driver.finishAnimations();
        EXPECT_FALSE(presentedCard()) << "the card is closed either way";
    }
}

TEST_F(PostcardRouter, SkippingBothStepsTheLandingScreenReachesTheGuardedRecipientList)
{
    session->updateCardApiAuthentication(true);
    router->setShouldSkipCrop(true);
    router->setShouldSkipPersonalize(true);
    auto landing = std::make_shared<StubScreen>("landing", PCScreenArguments{});
    driver.setRootViewController(landing);
    Outcome outcome;
    ask(0, outcome, landing);
    ASSERT_TRUE(waitFor([&] { return outcome.calls == 1; })) << service->log();
    EXPECT_EQ(service->requestsTo("/hello").size(), 1u) << "guarded";
    EXPECT_EQ(nameOf(outcome), PCScreenRegistry::kContactsViewController);
    EXPECT_TRUE(outcome.next->orderManager()) << "a new order for a screen that holds none";
}

TEST_F(PostcardRouter, BadHelloRepliesShowTheErrorAndLeaveTheScreen)
{
    session->updateCardApiAuthentication(true);
    for (int i = 0; i < 2; ++i) {
        service->enqueue(
            "/hello", postcard_test::scriptedReply("<html><body>Internal error</body></html>", {}, 500, "text/html"));
        service->enqueueFault("/hello", "reset");
    }
    Outcome outcome;
    ask(2, outcome);
    // The retries wait on the loop's clock.
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return driver.visibleAlert() != nullptr; }, 20))
        << service->log();
    EXPECT_EQ(service->requestsTo("/hello").size(), 4u);
    ui::AlertView* alert = driver.visibleAlert();
    EXPECT_EQ(alert->title(), "We're Sorry");
    EXPECT_EQ(alert->message(), "An error has occurred. Please try your request again.");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    driver.advance(PCLoadingView::kMinimumDuration);
    driver.finishAnimations();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(driver.window().rootViewController(), asking) << "the screen stays";
    EXPECT_TRUE(driver.pressAlertButton("OK"));

    Outcome retry;
    ask(2, retry);
    ASSERT_TRUE(waitFor([&] { return retry.calls == 1; })) << service->log();
    EXPECT_EQ(nameOf(retry), PCScreenRegistry::kContactsViewController);
}

TEST_F(PostcardRouter, FreeingTheRouterMidHelloIsClean)
{
    service->enqueueFault("/hello", "hold");
    Outcome outcome;
    ask(2, outcome);
    ASSERT_TRUE(waitFor([&] { return !service->requestsTo("/hello").empty(); }));
    std::weak_ptr<PCHelloManager> hello = router->helloManager();
    router.reset();
    EXPECT_FALSE(PCRouteManager::sharedManager());
    EXPECT_FALSE(hello.lock()) << "the hello goes with the router";
    driver.advance(PCLoadingView::kFadeDuration);
    EXPECT_FALSE(overlayShown()) << "nothing is left waiting over the screen";
    service->releaseAll();
    EXPECT_EQ(outcome.calls, 0);
}

}  // namespace
