#include "PromoPanelTestSupport.h"

#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"

#include <gtest/gtest.h>

#include <algorithm>

using promo_test::runUntil;

namespace {

using Store = PMPromoBoardNotificationTableDelegate;

class PMPromoBoardPanelPagesTest : public promo_test::PromoPanelTest {
protected:
    void SetUp() override
    {
        PromoPanelTest::SetUp();
        setList({record(1)});
        openPanel();
        driver.finishAnimations();
    }
    ui::Rect body() const { return panel->_mainView()->bounds(); }
    PMPromoBoardNotificationFooterView& footer() const { return *panel->tableFooterView(); }
    float shownOpacity(const ui::View& v) const { return v.layer().presentation().opacity; }
    ui::Rect shownFrame(const ui::View& v) const
    {
        const auto shown = v.layer().presentation();
        return ui::Rect(shown.position.x - shown.bounds.width() / 2, shown.position.y - shown.bounds.height() / 2,
                        shown.bounds.width(), shown.bounds.height());
    }
    // The page the web view was asked for, once the queued load has started.
    std::string requestedPage()
    {
        drainMainQueue();
        const auto& request = panel->webview()->currentRequest();
        return request && request->url() ? request->url()->absoluteString() : std::string();
    }
    void postOpenURL(fnd::Value::Dictionary info)
    {
        fnd::NotificationCenter::defaultCenter().post(fnd::Notification(
            std::string(Store::kOpenURLNotification), static_cast<const void*>(nullptr), fnd::Value(std::move(info))));
    }
    // The fetched feedback forms' fields, once `count` have arrived.
    // The last form fetched, its fields as "key=value" lines.
    static std::string describeForm(const std::vector<std::map<std::string, std::string>>& forms)
    {
        std::string text = forms.empty() ? "(none)" : "";
        if (!forms.empty())
            for (const auto& [key, value] : forms.back())
                text += "\n  " + key + "=" + value;
        return text;
    }
    std::vector<std::map<std::string, std::string>> feedbackForms(size_t count)
    {
        EXPECT_TRUE(runUntil([&] { return service->feedbackForms().size() >= count; }, 30));
        return service->feedbackForms();
    }
};

TEST_F(PMPromoBoardPanelPagesTest, AStyleTwoPageFadesInOverTheTableAndBackOut)
{
    panel->loadWebViewWithURL(url("page/200"), 2);
    const ui::View& web = *panel->webview();
    EXPECT_TRUE(panel->webViewOpen());
    EXPECT_FALSE(web.isHidden());
    EXPECT_EQ(web.frame(), ui::Rect(0, 0, body().width(), body().height() - 40));
    EXPECT_FALSE(footer().backButton()->isHidden());
    EXPECT_EQ(footer().clearButton()->alpha(), 0.0f);
    EXPECT_EQ(footer().feedbackButton()->alpha(), 0.0f);
    driver.advance(0.2);
    EXPECT_GT(shownOpacity(web), 0.0f);
    EXPECT_LT(shownOpacity(web), 1.0f);
    driver.advance(0.25);
    EXPECT_EQ(shownOpacity(web), 1.0f);
    EXPECT_EQ(shownOpacity(*footer().backButton()), 1.0f);
    EXPECT_EQ(requestedPage(), url("page/200"));

    // A second page while one is open is ignored.
    panel->loadWebViewWithURL(url("page/404"), 1);
    EXPECT_EQ(panel->webViewAnimationStyle(), 2);
    EXPECT_EQ(requestedPage(), url("page/200"));

    panel->closeWebView();
    driver.advance(0.2);
    EXPECT_TRUE(panel->webViewOpen());
    driver.advance(0.25);
    EXPECT_FALSE(panel->webViewOpen());
    EXPECT_TRUE(web.isHidden());
    EXPECT_EQ(footer().backButton()->alpha(), 0.0f);
    EXPECT_EQ(footer().clearButton()->alpha(), 1.0f);
    EXPECT_EQ(footer().feedbackButton()->alpha(), 1.0f);
}

TEST_F(PMPromoBoardPanelPagesTest, TheFeedbackFormSlidesUpAndTheFeedbackButtonClosesIt)
{
    footer().feedbackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    const ui::View& web = *panel->webview();
    EXPECT_EQ(panel->webViewAnimationStyle(), 1);
    EXPECT_EQ(web.frame(), ui::Rect(0, 0, body().width(), body().height()));
    EXPECT_EQ(shownFrame(web).origin.y, body().height());
    driver.advance(0.2);
    EXPECT_GT(shownFrame(web).origin.y, 0);
    EXPECT_LT(shownFrame(web).origin.y, body().height());
    driver.advance(0.25);
    EXPECT_EQ(shownFrame(web).origin.y, 0);
    EXPECT_EQ(feedbackForms(1).size(), 1u);
    EXPECT_TRUE(awaitEvents({PMPBEventTracker::kFeedbackSent}));

    // The form covers the footer: the button's action comes from elsewhere.
    footer().feedbackButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    driver.advance(0.45);
    EXPECT_EQ(web.frame().origin.y, body().height());
    EXPECT_FALSE(panel->webViewOpen());
    EXPECT_TRUE(web.isHidden());
}

TEST_F(PMPromoBoardPanelPagesTest, ADirectFeedbackPanelClosesWholeWithItsPage)
{
    panel->removeNotificationWindowObjects();
    panel->removeObservers();
    driver.finishAnimations();
    const size_t uploadsBefore = service->requestsTo(promo_test::kEventsPath).size();
    PMSDKCache::deleteFileFromCacheWithName(PMPBEventTracker::kSessionDataFile);
    panel = Panel::init();
    panel->showFeedback();
    EXPECT_TRUE(panel->isDirectFeedbackOpen());
    EXPECT_TRUE(panel->webViewOpen());
    EXPECT_EQ(panel->backgroundView()->backgroundColor(), ui::Color::clear());
    driver.finishAnimations();
    ASSERT_TRUE(panel->window());

    panel->closeWebView();
    driver.advance(Panel::kFadeDuration + 0.05);
    EXPECT_EQ(panel->window(), nullptr);
    EXPECT_FALSE(PMSDKConfig::sharedInstance().isDisplayed());
    ASSERT_TRUE(runUntil([&] { return service->requestsTo(promo_test::kEventsPath).size() > uploadsBefore; }));
    EXPECT_TRUE(contains(uploadedCodes(uploadsBefore), PMPBEventTracker::kPanelClosed));
    EXPECT_TRUE(awaitEvents(
        {PMPBEventTracker::kFeedbackShown, PMPBEventTracker::kFeedbackSent, PMPBEventTracker::kPanelClosed}));
}

// The close button and the close request end a direct feedback panel the
// same way its page does: one fade, one close event, one unload.
TEST_F(PMPromoBoardPanelPagesTest, ClosingADirectFeedbackPanelClosesItOnce)
{
    for (const bool byRequest : {false, true}) {
        SCOPED_TRACE(byRequest ? "close request" : "close button");
        panel->removeNotificationWindowObjects();
        panel->removeObservers();
        driver.finishAnimations();
        ASSERT_TRUE(runUntil([] { return !PMPBEventTracker::sharedInstance()->isUploading(); }));
        const size_t uploadsBefore = service->requestsTo(promo_test::kEventsPath).size();
        PMSDKCache::deleteFileFromCacheWithName(PMPBEventTracker::kSessionDataFile);
        panel = Panel::init();
        panel->showFeedback();
        driver.finishAnimations();
        ASSERT_TRUE(panel->window());
        Heard heard;
        heard.listen({Panel::kUnloadedNotification});

        if (byRequest)
            fnd::NotificationCenter::defaultCenter().post(
                fnd::Notification(std::string(PMPromoBoardSDK::kCloseSDKNotification)));
        else
            ASSERT_TRUE(driver.tap(panel->tableHeaderView()->closeButton().get()));
        driver.advance(Panel::kFadeDuration - 0.05);
        EXPECT_TRUE(panel->window()) << "the panel fades out before it goes";
        driver.advance(0.1);
        driver.finishAnimations();
        EXPECT_EQ(panel->window(), nullptr);
        EXPECT_EQ(heard.names.size(), 1u);
        ASSERT_TRUE(runUntil([&] {
            return service->requestsTo(promo_test::kEventsPath).size() > uploadsBefore &&
                !PMPBEventTracker::sharedInstance()->isUploading();
        }));
        drainMainQueue();
        std::vector<int> codes = uploadedCodes(uploadsBefore);
        for (const fnd::Value& entry :
             pm_store::readArray(PMPBEventTracker::kSessionDataFile).value_or(fnd::Value::Array{}))
            codes.push_back(entry["e"].intValue());
        EXPECT_EQ(std::count(codes.begin(), codes.end(), PMPBEventTracker::kPanelClosed), 1);
        panel->removeObservers();
    }
}

TEST_F(PMPromoBoardPanelPagesTest, TheFeedbackAddressOfPlainValuesIsTheDesignedOne)
{
    // The language is the user's, as the device facts give it (their tests
    // set it): with the panel's threads running, this test must not change
    // the environment.
    PMSDKConfig::sharedInstance().setEmailModifiable(true);
    EXPECT_EQ(
        Panel::feedbackFormURL(Panel::currentFeedbackForm()),
        service->rootURL() + "ws/sdk/generic/v1/feedback/feedbackForm.php?t=0123456789ABCDEF0123456789ABCDEF&did=" +
            PMPromoBoardSDK::sharedUDID() +
            "&email=&modifiable=1&cd=&sdkv=1.1.5&locale=" + PMSDKDeviceIntrospection::userLocaleLang() + "&gradients=");
}

TEST_F(PMPromoBoardPanelPagesTest, FeedbackValuesArriveAsGiven)
{
    struct Case {
        std::optional<std::string> email;
        fnd::Value::Dictionary data;
        fnd::Value gradients;
        std::map<std::string, std::string> expected;
    };
    const fnd::Value twoColours =
        fnd::Value::array({fnd::Value::array({1, 0, 0, 1}), fnd::Value::array({0, 0.5, 0, 0.25})});
    const std::vector<Case> cases = {
        {"a+b@x.com", {}, {}, {{"email", "a+b@x.com"}, {"cd", ""}, {"gradients", ""}}},
        {"zo\xc3\xab@x.com", {}, {}, {{"email", "zo\xc3\xab@x.com"}}},
        {std::nullopt,
         {{"plan", fnd::Value("gold & more")}},
         {},
         {{"email", ""}, {"cd", "{\"plan\":\"gold & more\"}"}}},
        {"a#b=c&d@x.com",
         {},
         twoColours,
         {{"email", "a#b=c&d@x.com"},
          {"gradients", "1.000000,0.000000,0.000000,1.0000000.000000,0.500000,0.000000,0.250000"}}},
        // One colour, or a grey pair among two: nothing, or only the RGBA one.
        {std::nullopt, {}, fnd::Value::array({fnd::Value::array({1, 0, 0, 1})}), {{"gradients", ""}}},
        {std::nullopt,
         {},
         fnd::Value::array({fnd::Value::array({0.5, 1}), fnd::Value::array({0, 0, 1, 1})}),
         {{"gradients", "0.000000,0.000000,1.000000,1.000000"}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        PMPromoBoardSDK::setUserEmail(c.email, false);
        for (const auto& [key, value] : c.data)
            PMSDKConfig::sharedInstance().setDataValue(key, value);
        PMSDKConfig::sharedInstance().setGradients(c.gradients);
        const size_t before = service->feedbackForms().size();
        panel->actionSendFeedback(nullptr);
        // WebKit loads a page it cancelled on its own once more, so a form may
        // be fetched twice and a copy of the last case's come late: the
        // case's form is the one fetched since that holds its values.
        const auto holdsTheCase = [&](const std::map<std::string, std::string>& form) {
            return std::all_of(c.expected.begin(), c.expected.end(), [&](const auto& field) {
                return form.count(field.first) && form.at(field.first) == field.second;
            });
        };
        std::map<std::string, std::string> fields;
        const bool arrived = runUntil(
            [&] {
                const auto forms = service->feedbackForms();
                const auto found =
                    std::find_if(forms.begin() + std::min(before, forms.size()), forms.end(), holdsTheCase);
                if (found != forms.end())
                    fields = *found;
                return found != forms.end();
            },
            30);
        ASSERT_TRUE(arrived) << "no form fetched since holds the case's values; the last: "
                             << describeForm(service->feedbackForms());
        EXPECT_EQ(fields.at("t"), promo_test::kAPIKey);
        EXPECT_EQ(fields.at("did"), PMPromoBoardSDK::sharedUDID());
        EXPECT_EQ(fields.at("modifiable"), "0");
        EXPECT_EQ(fields.at("sdkv"), "1.1.5");
        EXPECT_EQ(fields.at("locale"), PMSDKDeviceIntrospection::userLocaleLang());
        panel->closeWebView();
        driver.finishAnimations();
        PMSDKConfig::sharedInstance().resetForTesting();
        PMSDKConfig::sharedInstance().setPromoserveAPIkey(promo_test::kAPIKey);
    }
}

TEST_F(PMPromoBoardPanelPagesTest, MarkAllReadChangesOnlyUnreadOrdinaryNotifications)
{
    Heard heard;
    heard.listen({Store::kCounterNeedsUpdateNotification});
    // Only a test record unread: nothing to change, yet the counter is told.
    setList({record(1, {{"test", 1}}), record(2)});
    store()->notifications()[1]->setIsReadWithoutSavingFiles(true);
    panel->actionClear(nullptr);
    EXPECT_EQ(heard.names.size(), 1u);
    EXPECT_FALSE(store()->notifications()[0]->isRead());
    EXPECT_TRUE(footer().clearButton()->isEnabled());

    setList({record(3, {{"test", 1}}), record(4), record(5)});
    panel->actionClear(nullptr);
    EXPECT_EQ(heard.names.size(), 2u);
    const auto list = store()->notifications();
    EXPECT_FALSE(list[0]->isRead());
    EXPECT_TRUE(list[1]->isRead());
    EXPECT_TRUE(list[2]->isRead());
    // One mark-all-read event: the second's.
    EXPECT_TRUE(awaitEvents({PMPBEventTracker::kAllMarkedRead}));
    drainGlobalQueue();
    const std::vector<int> codes = eventCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), PMPBEventTracker::kAllMarkedRead), 1);
    std::vector<int> saved;
    for (const auto& id : pm_store::readArray(Store::kReadFile).value_or(fnd::Value::Array{}))
        saved.push_back(id.intValue());
    EXPECT_EQ(saved, (std::vector<int>{4, 5}));
    // The test record still counts as unread for the button.
    EXPECT_TRUE(footer().clearButton()->isEnabled());
}

TEST_F(PMPromoBoardPanelPagesTest, TheClearButtonFollowsTheUnreadNotifications)
{
    struct Case {
        std::vector<fnd::Value> list;
        std::vector<bool> read;
        bool hidden, enabled;
    };
    for (const Case& c : std::vector<Case>{
             {{}, {}, true, false},
             {{record(1), record(2)}, {true, true}, false, false},
             {{record(1, {{"test", 1}}), record(2)}, {false, true}, false, true},
             {{record(1), record(2)}, {true, false}, false, true},
         }) {
        SCOPED_TRACE(c.list.size());
        setList(c.list);
        for (size_t i = 0; i < c.read.size(); ++i)
            store()->notifications()[i]->setIsReadWithoutSavingFiles(c.read[i]);
        panel->checkIfWeNeedToDisableMarkAllAsRead();
        EXPECT_EQ(footer().clearButton()->isHidden(), c.hidden);
        EXPECT_EQ(footer().clearButton()->isEnabled(), c.enabled);
    }
    // An empty list after a reload shows its text.
    setList({});
    panel->reloadTable();
    EXPECT_FALSE(panel->noNotifsLabel()->isHidden());
    EXPECT_TRUE(footer().clearButton()->isHidden());
}

TEST_F(PMPromoBoardPanelPagesTest, URLRequestsOpenOutsideInThePanelOrNowhere)
{
    postOpenURL({{"url", fnd::Value("http://example.test/a")}, {"where", fnd::Value("safari")}});
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.test/a"});
    EXPECT_FALSE(panel->webViewOpen());

    postOpenURL({{"url", fnd::Value("nowhere://a")}, {"where", fnd::Value("safari")}});
    drainMainQueue();
    ASSERT_NE(driver.visibleAlert(), nullptr);
    EXPECT_EQ(driver.visibleAlert()->title(), "Sorry");
    EXPECT_EQ(driver.visibleAlert()->message(),
              PMTranslator::sharedInstance().localizedStringForKey("PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT"));
    ui::AlertView::dismissAllWithoutCallbacks();

    postOpenURL({{"url", fnd::Value(url("page/200"))}});
    EXPECT_FALSE(panel->webViewOpen());

    postOpenURL({{"url", fnd::Value(url("page/200"))}, {"where", fnd::Value("inapp")}});
    EXPECT_TRUE(panel->webViewOpen());
    EXPECT_EQ(panel->webViewAnimationStyle(), 2);
    EXPECT_EQ(requestedPage(), url("page/200"));
    EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
