// Facebook sign-in through the browser, end to end: the launched application
// opens the wrapper, a browser loads the fake service's dialog address, and
// the built program, started with the redirect's address as a desktop's
// scheme handler would start it, hands the reply over the open-URL channel
// to this process.

#include "MainScreenTest.h"

#include "../facebook/VTFacebookSessionTestSupport.h"

#include "ShareManager/VTShareManager.h"

#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/loopback/FacebookFakeService.h"

#include "uikit/OpenURLChannel.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kProgram = KESTROVA_APP_PATH;

using testing_support::ChildProcess;
using testing_support::FacebookFakeService;
using testing_support::LogCapture;

// A browser registered for https: it loads the address and, as the desktop
// does with a redirect to a scheme it does not handle itself, starts the
// built program with the redirect's Location.
class ProgramStartingBrowser {
public:
    explicit ProgramStartingBrowser(std::string folder) : state_(std::make_shared<State>())
    {
        state_->folder = std::move(folder);
        signin_test::registerRedirectReadingBrowser(
            [state = state_](const std::string& url) { state->opened.push_back(url); },
            [state = state_](const std::string& location) {
                state->locations.push_back(location);
                // With no display the program could not open a window:
                // handing the URL over is its only way to end with 0.
                state->programs.push_back(std::make_unique<ChildProcess>(
                    std::vector<std::string>{std::string(kProgram), location},
                    std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"},
                    state->folder + "/program.log"));
            });
    }
    ~ProgramStartingBrowser() { ui::Application::sharedApplication().unregisterURLScheme("https"); }
    ProgramStartingBrowser(const ProgramStartingBrowser&) = delete;
    ProgramStartingBrowser& operator=(const ProgramStartingBrowser&) = delete;

    const std::vector<std::string>& opened() const { return state_->opened; }
    const std::vector<std::string>& started() const { return state_->locations; }
    // Whether a program was started and each one exited with 0.
    bool programsEndedWell() const
    {
        bool well = !state_->programs.empty();
        for (const auto& program : state_->programs)
            well = program->waitExit(30) == 0 && well;
        return well;
    }
    bool programsRunning() const
    {
        for (const auto& program : state_->programs)
            if (program->running())
                return true;
        return false;
    }
    std::string programOutput() const { return testing_support::readFileText(state_->folder + "/program.log"); }

private:
    struct State {
        std::string folder;
        std::vector<std::string> opened, locations;
        std::vector<std::unique_ptr<ChildProcess>> programs;
    };
    std::shared_ptr<State> state_;
};

// The application launched with the main interface, listening on the
// channel as the window front end does, with the fake service configured.
class FacebookSignInEndToEndTest : public kestrova_test::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
        service = FacebookFakeService::start();
        ASSERT_NE(service, nullptr);
        delegate = loadMainWindow();
        app().setDelegate(delegate);
        ASSERT_TRUE(app().launch());
        auto listening = ui::OpenURLChannel::listen(ui::OpenURLChannel::socketPath(), [](const std::string& url) {
            ui::Application::sharedApplication().openURLFromOutside(url);
        });
        ASSERT_TRUE(listening) << listening.error().localizedDescription();
        channel = std::move(*listening);
        broadcastObserver = fnd::NotificationCenter::defaultCenter().observe(
            kVTShareManagerHandleOpenURLNotificationName, nullptr, [this](const fnd::Notification&) { ++broadcasts; });
    }
    void TearDown() override
    {
        broadcastObserver = {};
        channel.reset();
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
        service.reset();
        MainScreenTest::TearDown();
        app().reset();
    }
    static ui::Application& app() { return ui::Application::sharedApplication(); }

    std::unique_ptr<FacebookFakeService> service;
    std::shared_ptr<KestrovaAppDelegate> delegate;
    std::unique_ptr<ui::OpenURLChannel> channel;
    fnd::ObservationToken broadcastObserver;
    int broadcasts = 0;
};

std::string queryValue(const FacebookFakeService::Request& request, const std::string& name)
{
    for (const auto& [key, value] : request.query)
        if (key == name)
            return value;
    return "(absent)";
}

TEST_F(FacebookSignInEndToEndTest, TheBrowsersReplyComesBackThroughTheProgramAndOpensTheSession)
{
    session_test::enableEveryLoggingBehaviorButAccessTokens();
    LogCapture log;
    ProgramStartingBrowser browser(testing_support::makeTempFolder("browser"));
    wrapper_test::Answers answers;
    VTFacebookSession::openWithReadPermissions({"user_about_me"}, answers.callback());
    ASSERT_EQ(browser.opened().size(), 1u);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil(
        [&] {
            driver.runUntilIdle();
            return !answers.values->empty() && !browser.programsRunning();
        },
        30))
        << service->log() << browser.programOutput();
    EXPECT_TRUE(browser.programsEndedWell()) << browser.programOutput();
    // Nothing more comes: the programs have ended, and a minute of the loop's
    // clock runs what they sent and anything due after it.
    driver.advance(60);

    const std::string redirect = std::string("fb") + FacebookFakeService::kAppID + "://authorize";
    ASSERT_EQ(browser.started().size(), 1u);
    EXPECT_EQ(browser.started()[0].rfind(redirect + "#", 0), 0u) << "the program is started with the 302's Location";
    EXPECT_EQ(*answers.values, std::vector<bool>{true});
    EXPECT_EQ(broadcasts, 0) << "the reply is the session's alone";
    const std::shared_ptr<FCSession> session = VTFacebookSession::sharedSession().value();
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->isOpen());
    EXPECT_EQ(session->accessToken(), "T2");
    EXPECT_EQ(VTFacebookSession::accessToken(), "T2");
    EXPECT_EQ(FCSessionTokenCachingStrategy().fetchTokenInformation()[std::string(FCTokenInformationTokenKey)].string(),
              "T2");

    const auto requests = service->requestsTo(FacebookFakeService::kWebHostName, FacebookFakeService::kLoginDialogPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(queryValue(requests[0], "client_id"), FacebookFakeService::kAppID);
    EXPECT_EQ(queryValue(requests[0], "redirect_uri"), redirect);
    EXPECT_EQ(queryValue(requests[0], "scope"),
              "publish_stream,photo_upload,user_photos,read_friendlists,friends_photos")
        << "the default list, whatever the caller asked";

    // The token as a word: an ISO time's "T2" runs on into its hour's digits.
    const std::regex token(R"(\bT2\b)");
    EXPECT_FALSE(std::regex_search(log.text(), token)) << log.text();
    EXPECT_FALSE(std::regex_search(browser.programOutput(), token)) << browser.programOutput();
}

TEST_F(FacebookSignInEndToEndTest, ABrowserLeftWithoutAReplyAnswersNoOnceWhenTheEditorIsActiveAgain)
{
    // The user leaves the browser on its page: it loads nothing, starts nothing.
    std::vector<std::string> browsed;
    app().registerURLScheme("https", [&](const std::string& url) {
        browsed.push_back(url);
        return true;
    });
    wrapper_test::Answers answers;
    VTFacebookSession::openWithReadPermissions({}, answers.callback());
    ASSERT_EQ(browsed.size(), 1u);
    app().resignActive();
    app().becomeActive();
    driver.runUntilIdle();
    app().resignActive();
    app().becomeActive();
    driver.runUntilIdle();
    app().unregisterURLScheme("https");
    EXPECT_EQ(*answers.values, std::vector<bool>{false});
    EXPECT_FALSE(VTFacebookSession::accessToken());
    EXPECT_EQ(broadcasts, 0);
}

}  // namespace
