#include "WCHTTPRequestTestSupport.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient_ui/WCAuthenticationDialog.h"

#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Keyboard.h"

#include "support/ChildProcess.h"
#include "support/loopback/TestServers.h"

using namespace wc_request_test;

namespace {

// Declared after a test's worker runs, so that it goes first: a test that
// fails while requests wait for an answer ends them instead of hanging.
struct EndWhenLeaving {
    std::vector<std::shared_ptr<WCHTTPRequest>> requests;
    ~EndWhenLeaving()
    {
        for (const auto& request : requests)
            request->cancel();
    }
};

// The dialog installed for the engine, on a headless window. Tests with
// requests on the wire build on the engine's network fixture; the others on
// a plain one.
template <class Base>
class DialogTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        driver.window();  // the application's first window, where dialogs are presented
        WCAuthenticationDialog::installAsRequestDialog();
    }
    void TearDown() override
    {
        WCHTTPRequest::setAuthenticationDialogPresenter(nullptr);
        ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeRight);
        WCHTTPRequest::clearSession();
        for (const auto& record : WCHTTPRequest::sessionProxyCredentialsStore())
            WCHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(record.credentials);
        if (WCAuthenticationDialog::shownDialog())
            ADD_FAILURE() << "a test left a dialog open";
        for (int left = 0; left < 10 && WCAuthenticationDialog::shownDialog(); ++left) {
            auto dialog = WCAuthenticationDialog::shownDialog();
            dialog->cancelAuthenticationFromDialog();
            waitFor([&] { return WCAuthenticationDialog::shownDialog() != dialog; });
        }
        Base::TearDown();
    }

    // Lets the main loop serve the workers and the animations run until the
    // condition holds (at most about 20 seconds).
    bool waitFor(const std::function<bool()>& condition)
    {
        for (int turn = 0; turn < 2000; ++turn) {
            if (condition())
                return true;
            driver.advance(0.05);
            driver.window().layoutIfNeeded();  // as a front end does before it draws
            fnd::RunLoop::current().runUntil(condition, 0.01);
        }
        return condition();
    }
    // The dialog shown once it has fully appeared, for `host`.
    std::shared_ptr<WCAuthenticationDialog> dialogFor(const std::string& host)
    {
        std::shared_ptr<WCAuthenticationDialog> dialog;
        const bool shown = waitFor([&] {
            dialog = WCAuthenticationDialog::shownDialog();
            return dialog && dialog->navigationBar() && dialog->navigationBar()->topItem()->title() == host &&
                driver.findByTitle("Login");
        });
        EXPECT_TRUE(shown) << "no dialog for " << host;
        driver.finishAnimations();
        return shown ? dialog : nullptr;
    }
    void fill(WCAuthenticationDialog& dialog, const std::string& user, const std::string& password)
    {
        ASSERT_TRUE(driver.tap(dialog.usernameField()));
        driver.type(user);
        ASSERT_TRUE(driver.tap(dialog.passwordField()));
        driver.type(password);
    }
    // Login or Cancel, tapped, and the dialog gone.
    void press(const std::string& button)
    {
        auto dialog = WCAuthenticationDialog::shownDialog();
        ASSERT_TRUE(driver.tapTitle(button)) << button;
        ASSERT_TRUE(waitFor([&] { return WCAuthenticationDialog::shownDialog() != dialog; }));
    }
    static std::shared_ptr<WCHTTPRequest> askingServer(const std::string& target)
    {
        auto request = WCHTTPRequest::requestWithURL(url(target));
        request->setShouldPresentAuthenticationDialog(true);
        return request;
    }

    ui::HeadlessDriver driver;
};

using WCAuthenticationDialogTest = DialogTest<::testing::Test>;
using WCAuthenticationDialogNetworkTest = DialogTest<WCHTTPRequestTest>;

TEST_F(WCAuthenticationDialogNetworkTest, OneAnswerServesEveryRequestForTheSameServerAndRealm)
{
    auto canned = testing_support::PythonResponder::start("canned");
    testing_support::writeTextFile(canned->folder + "/reply",
                                   "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"photos\"\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
    const std::string port = std::to_string(canned->port);
    auto first = askingServer("http://127.0.0.1:" + port + "/a");
    WorkerRun firstRun(first);
    EndWhenLeaving endFirst{{first}};
    auto dialog = dialogFor("127.0.0.1");
    ASSERT_TRUE(dialog);
    auto second = askingServer("http://127.0.0.1:" + port + "/b");
    auto elsewhere = askingServer("http://localhost:" + port + "/c");
    WorkerRun secondRun(second), elsewhereRun(elsewhere);
    EndWhenLeaving endOthers{{second, elsewhere}};
    ASSERT_TRUE(waitFor([] { return WCAuthenticationDialog::queuedRequests().size() == 2; }));

    // The form: the realm above in a 54-point header, how the password travels below.
    auto& table = *dialog->tableView();
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(dialog->tableViewTitleForHeaderInSection(table, 0), "photos");
    EXPECT_EQ(dialog->tableViewHeightForHeaderInSection(table, 0), 54);
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).minY(), 54);
    EXPECT_EQ(dialog->tableViewTitleForFooterInSection(table, 0), "Password will be sent in the clear.");
    EXPECT_EQ(dialog->usernameField()->placeholder(), "User");
    EXPECT_TRUE(dialog->passwordField()->isSecureTextEntry());
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "") << "no prompt in landscape";
    EXPECT_EQ(dialog->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(dialog->requestsRequiringTheseCredentials(),
              (std::vector<std::shared_ptr<WCHTTPRequest>>{second, first}));

    // Login with empty fields: both requests retried with empty strings.
    press("Login");
    auto next = dialogFor("localhost");
    ASSERT_TRUE(next) << "another host waits for a dialog of its own";
    ASSERT_TRUE(waitFor([&] {
        const std::string heads = testing_support::readFileText(canned->folder + "/requests");
        size_t sent = 0;
        for (size_t at = heads.find("Authorization: Basic Og=="); at != std::string::npos;
             at = heads.find("Authorization: Basic Og==", at + 1))
            ++sent;
        return sent == 2;
    })) << testing_support::readFileText(canned->folder + "/requests");

    // Refused again, the first two wait behind it; each Cancel fails what it covers.
    press("Cancel");
    ASSERT_TRUE(elsewhereRun.waitUntilDone());
    EXPECT_EQ(errorCode(*elsewhere), WCAuthenticationErrorType);
    ASSERT_TRUE(dialogFor("127.0.0.1"));
    ASSERT_TRUE(waitFor([] { return WCAuthenticationDialog::queuedRequests().size() == 1; }));
    press("Cancel");
    ASSERT_TRUE(firstRun.waitUntilDone());
    ASSERT_TRUE(secondRun.waitUntilDone());
    for (const auto& request : {first, second}) {
        EXPECT_EQ(errorCode(*request), WCAuthenticationErrorType);
        EXPECT_EQ(errorText(*request), "Authentication needed");
    }
    EXPECT_TRUE(WCAuthenticationDialog::queuedRequests().empty());
    EXPECT_EQ(driver.window().subviews().size(), 0u) << "the presenting controller's view left with the dialog";
}

}  // namespace

namespace {

TEST_F(WCAuthenticationDialogTest, AnNTLMProxyIsAskedForADomainAndPortraitShowsThePrompt)
{
    // A request stopped at an NTLM proxy's challenge, as the engine hands it over.
    auto request = WCHTTPRequest::requestWithURL(url("https://photos.test/upload"));
    request->setAuthenticationNeeded(2);
    request->setProxyHost("proxy.test");
    request->setProxyAuthenticationScheme("NTLM");
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::Portrait);
    WCAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = dialogFor("proxy.test");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->type(), WCAuthenticationDialog::kProxy);
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "Login to this secure proxy server.");
    EXPECT_EQ(dialog->navigationBar()->frame().height(), 74);
    EXPECT_EQ(dialog->tableView()->frame().minY(), 74) << "the form starts below the taller bar";
    auto& table = *dialog->tableView();
    ASSERT_EQ(table.numberOfSections(), 2);
    ASSERT_TRUE(dialog->domainField());
    EXPECT_EQ(dialog->domainField()->placeholder(), "Domain");
    EXPECT_EQ(dialog->tableViewTitleForFooterInSection(table, 0), "") << "only the last section has a footer";
    EXPECT_EQ(dialog->tableViewHeightForFooterInSection(table, 0), 0);
    EXPECT_EQ(dialog->tableViewTitleForFooterInSection(table, 1), "Password will be sent securely.");
    EXPECT_EQ(dialog->tableViewHeightForHeaderInSection(table, 1), 0);

    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::LandscapeLeft);
    dialog->showTitle();
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "");
    EXPECT_EQ(dialog->navigationBar()->frame().height(), ui::NavigationBar::kHeight);

    fill(*dialog, "User", "Password");
    ASSERT_TRUE(driver.tap(dialog->domainField()));
    driver.type("Domain");
    press("Login");
    EXPECT_EQ(request->proxyUsername(), "User");
    EXPECT_EQ(request->proxyPassword(), "Password");
    EXPECT_EQ(request->proxyDomain(), "Domain");
    EXPECT_FALSE(request->username()) << "a proxy's answer is not the server's";
}

TEST_F(WCAuthenticationDialogTest, ABasicProxyShowsItsOwnRealmAndSendsThePasswordInTheClear)
{
    // Even for an https target: the proxy itself is spoken to in plain HTTP.
    auto request = WCHTTPRequest::requestWithURL(url("https://photos.test/upload"));
    request->setAuthenticationNeeded(2);
    request->setProxyHost("proxy.test");
    request->setProxyAuthenticationScheme("Basic");
    request->setProxyAuthenticationRealm("gate");
    request->setAuthenticationRealm("photos");
    WCAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = dialogFor("proxy.test");
    ASSERT_TRUE(dialog);
    auto& table = *dialog->tableView();
    EXPECT_EQ(dialog->tableViewTitleForHeaderInSection(table, 0), "gate");
    EXPECT_EQ(dialog->tableViewTitleForFooterInSection(table, 0), "Password will be sent in the clear.");
    press("Cancel");
}

TEST_F(WCAuthenticationDialogNetworkTest, ADialogDismissedWithoutAnAnswerEndsTheRequest)
{
    auto canned = testing_support::PythonResponder::start("canned");
    testing_support::writeTextFile(canned->folder + "/reply",
                                   "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"photos\"\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
    auto request = askingServer("http://127.0.0.1:" + std::to_string(canned->port) + "/a");
    WorkerRun run(request);
    EndWhenLeaving end{{request}};
    auto dialog = dialogFor("127.0.0.1");
    ASSERT_TRUE(dialog);
    WCAuthenticationDialog::dismissShownDialog();
    ASSERT_TRUE(waitFor([&] { return WCAuthenticationDialog::shownDialog() != dialog; }));
    ASSERT_TRUE(run.waitUntilDone());
    EXPECT_EQ(errorCode(*request), WCAuthenticationErrorType);
    EXPECT_FALSE(request->isWaitingForCredentials());
}

TEST_F(WCAuthenticationDialogNetworkTest, ASynchronousRequestWaitsForTheDialogOnItsOwnThread)
{
    auto guarded = testing_support::TinyproxyServer::start({}, "puser", "psecret");
    auto throughProxy = [&] {
        auto request = WCHTTPRequest::requestWithURL(url(httpURL("/via")));
        request->setProxyHost("127.0.0.1");
        request->setProxyPort(guarded->port);
        request->setUseSessionPersistence(false);
        return request;
    };

    auto answered = throughProxy();
    WorkerRun answeredRun(answered);
    EndWhenLeaving endAnswered{{answered}};
    auto dialog = dialogFor("127.0.0.1");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->type(), WCAuthenticationDialog::kProxy);
    EXPECT_TRUE(answered->isWaitingForCredentials());
    EXPECT_FALSE(answeredRun.waitUntilDone(0.2)) << "startSynchronous returned while the dialog was up";
    fill(*dialog, "puser", "psecret");
    press("Login");
    ASSERT_TRUE(answeredRun.waitUntilDone());
    EXPECT_FALSE(answered->error()) << errorText(*answered);
    EXPECT_EQ(answered->responseStatusCode(), 200);
    auto connection = answered->connectionInfo();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->streamLoop.lock().get(), &answeredRun.loop()) << "the retry ran on the worker's loop";

    auto cancelled = throughProxy();
    WorkerRun cancelledRun(cancelled);
    EndWhenLeaving endCancelled{{cancelled}};
    ASSERT_TRUE(dialogFor("127.0.0.1"));
    press("Cancel");
    ASSERT_TRUE(cancelledRun.waitUntilDone());
    EXPECT_EQ(errorCode(*cancelled), WCAuthenticationErrorType) << "never a 407 without an error";
}

// The phone layout is never observed on this tablet; its two handlers are
// called directly.
TEST_F(WCAuthenticationDialogTest, OnAPhoneTheKeyboardLeavesTheFormScrollable)
{
    auto request = askingServer("http://photos.test/");
    request->setAuthenticationScheme("Basic");
    WCAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = dialogFor("photos.test");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->didEnableRotationNotifications()) << "not a phone";
    dialog->keyboardWillShow(
        fnd::Notification(std::string(ui::kKeyboardWillShowNotification), static_cast<const void*>(nullptr),
                          fnd::Value::dictionary({{std::string(ui::kKeyboardFrameEndUserInfoKey),
                                                   ui::Keyboard::valueForRect(ui::Rect(0, 264, 320, 216))}})));
    EXPECT_EQ(dialog->tableView()->contentInset().bottom, 216);
    EXPECT_EQ(dialog->tableView()->scrollIndicatorInsets().bottom, 216);
    press("Cancel");
}

TEST_F(WCAuthenticationDialogTest, OnAPhoneTheSheetTurnsWithTheDevice)
{
    auto request = askingServer("http://photos.test/");
    WCAuthenticationDialog::presentAuthenticationDialogForRequest(request);
    auto dialog = dialogFor("photos.test");
    ASSERT_TRUE(dialog);
    ui::Device::currentDevice().setOrientation(ui::DeviceOrientation::PortraitUpsideDown);
    dialog->orientationChanged();
    driver.finishAnimations();
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "Login to this secure server.");
    const auto turned = dialog->view()->transform();
    EXPECT_NEAR(turned.a, -1, 1e-5) << "a half turn";
    EXPECT_NEAR(turned.d, -1, 1e-5);
    press("Cancel");
}

using WCAuthenticationDialogWithoutAWindowTest = WCHTTPRequestTest;

TEST_F(WCAuthenticationDialogWithoutAWindowTest, TheRequestIsCancelledRatherThanLeftWaiting)
{
    ui::HeadlessDriver driver;  // no window made
    WCAuthenticationDialog::installAsRequestDialog();
    auto canned = testing_support::PythonResponder::start("canned");
    testing_support::writeTextFile(canned->folder + "/reply",
                                   "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"photos\"\r\n"
                                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
    auto request = WCHTTPRequest::requestWithURL(url("http://127.0.0.1:" + std::to_string(canned->port) + "/"));
    request->setShouldPresentAuthenticationDialog(true);
    request->startSynchronous();
    WCHTTPRequest::setAuthenticationDialogPresenter(nullptr);
    EXPECT_FALSE(WCAuthenticationDialog::shownDialog());
    EXPECT_EQ(errorCode(*request), WCAuthenticationErrorType);
    EXPECT_FALSE(request->isWaitingForCredentials());
}

}  // namespace
