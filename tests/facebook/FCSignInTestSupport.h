#pragma once

// What the sign-in tests share: a system account store that answers on
// another thread, and stand-ins for the Facebook application and the browser
// registered for their URL schemes.

#include "FCSessionTestSupport.h"

#include "facebook/session/FCSession.h"

#include "services/AccountStore.h"
#include "services/ClassLookup.h"

#include "uikit/Application.h"

#include "network/URLConnection.h"

#include "foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace signin_test {

// The reason of a login error, or "(no error)".
inline std::string reasonOf(const std::optional<fnd::Error>& error)
{
    return error ? error->userInfo[FCErrorLoginFailedReason].string() : "(no error)";
}

// How the fake store answers an access request.
struct StoreAnswer {
    bool granted = false;
    std::optional<fnd::Error> error;
    std::string token;  // the account's token when granted
};

inline StoreAnswer grantedWithToken(std::string token) { return {true, std::nullopt, std::move(token)}; }
inline StoreAnswer refusedWith(int64_t code, std::optional<std::string> description = std::nullopt)
{
    fnd::Error error{std::string(svc::ACErrorDomain), code, fnd::Value::dictionary()};
    if (description)
        error.userInfo.set(fnd::Error::kLocalizedDescriptionKey, *description);
    return {false, error, {}};
}

// A system account store holding one Facebook account; it answers every
// request on a thread of its own, as the system's does.
class FakeAccountStore : public svc::AccountStore {
public:
    explicit FakeAccountStore(StoreAnswer answer) : answer_(std::move(answer)) {}
    ~FakeAccountStore() override
    {
        for (std::thread& thread : threads_)
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else if (thread.joinable())
                thread.join();
    }

    std::optional<svc::AccountType> accountTypeWithAccountTypeIdentifier(std::string_view identifier) override
    {
        if (identifier != svc::ACAccountTypeIdentifierFacebook)
            return std::nullopt;
        return svc::AccountType{std::string(identifier)};
    }
    std::vector<svc::Account> accountsWithAccountType(const svc::AccountType& type) override
    {
        if (!answer_.granted || answer_.token.empty())
            return {};
        return {svc::Account{"account-1", type, {answer_.token}}};
    }
    void requestAccessToAccountsWithType(const svc::AccountType& /*type*/, const fnd::Value& options,
                                         AccessCompletion completion) override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(options);
        threads_.emplace_back([answer = answer_, completion] { completion(answer.granted, answer.error); });
    }
    void renewCredentialsForAccount(const svc::Account& account, RenewCompletion completion) override
    {
        std::lock_guard lock(mutex_);
        renewed_.push_back(account.identifier);
        threads_.emplace_back([error = answer_.error, completion] {
            completion(error ? svc::AccountCredentialRenewResult::Failed : svc::AccountCredentialRenewResult::Renewed,
                       error);
        });
    }

    std::vector<fnd::Value> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> renewed() const
    {
        std::lock_guard lock(mutex_);
        return renewed_;
    }
    // Waits for the answers given so far to have been handed over.
    void finishAnswers()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    StoreAnswer answer_;
    mutable std::mutex mutex_;
    std::vector<fnd::Value> requests_;
    std::vector<std::string> renewed_;
    std::vector<std::thread> threads_;
};

// Puts the store on the system for its lifetime: the class exists and the
// factory gives the store.
class InstalledAccountStore {
public:
    explicit InstalledAccountStore(StoreAnswer answer) : store(std::make_shared<FakeAccountStore>(std::move(answer)))
    {
        svc::setClassExistsOverrideForTesting([](std::string_view name) { return name == "ACAccountStore"; });
        svc::AccountStore::setFactoryForTesting([store = store] { return store; });
    }
    ~InstalledAccountStore()
    {
        svc::AccountStore::setFactoryForTesting({});
        svc::setClassExistsOverrideForTesting({});
        store->finishAnswers();
    }
    InstalledAccountStore(const InstalledAccountStore&) = delete;
    InstalledAccountStore& operator=(const InstalledAccountStore&) = delete;

    std::shared_ptr<FakeAccountStore> store;
};

// A program registered for URL schemes: it records what it was asked to
// open and, when it has a reply, hands it to the session on a later turn of
// the main loop, as a reply from outside would come.
class FakeOpener {
public:
    FakeOpener(std::vector<std::string> schemes) : schemes_(std::move(schemes))
    {
        for (const std::string& scheme : schemes_)
            ui::Application::sharedApplication().registerURLScheme(scheme, [state = state_](const std::string& url) {
                state->opened.push_back(url);
                if (state->reply)
                    fnd::RunLoop::main().post([state, reply = *state->reply] { state->deliver(reply); });
                return true;
            });
    }
    ~FakeOpener()
    {
        for (const std::string& scheme : schemes_)
            ui::Application::sharedApplication().unregisterURLScheme(scheme);
    }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // The reply URL handed to `session` after each open.
    void answerWith(std::string replyURL, const std::shared_ptr<FCSession>& session)
    {
        state_->reply = std::move(replyURL);
        state_->session = session;
    }
    const std::vector<std::string>& opened() const { return state_->opened; }
    // What the session answered to each reply.
    const std::vector<bool>& handled() const { return state_->handled; }

protected:
    struct State {
        std::vector<std::string> opened;
        std::optional<std::string> reply;
        std::weak_ptr<FCSession> session;
        std::vector<bool> handled;
        void deliver(const std::string& url)
        {
            if (auto target = session.lock())
                handled.push_back(target->handleOpenURL(url));
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();

private:
    std::vector<std::string> schemes_;
};

// The Facebook application: "fbauth", and "fbauth2" for a session with a suffix.
class FakeFacebookApplication : public FakeOpener {
public:
    FakeFacebookApplication() : FakeOpener({"fbauth", "fbauth2"}) {}
};

// Registers a browser for https that loads each address it is asked to open
// (`opened` hears of it first) and gives the answer's Location to
// `redirected`: a redirect to another scheme (the application's URL scheme)
// is not followed by the network layer, it arrives as the answer.
inline void registerRedirectReadingBrowser(std::function<void(const std::string&)> opened,
                                           std::function<void(const std::string&)> redirected)
{
    struct RedirectReader : net::URLConnectionDelegate {
        explicit RedirectReader(std::function<void(const std::string&)> reader) : onLocation(std::move(reader)) {}
        void connectionDidReceiveResponse(net::URLConnection&, const net::HTTPURLResponse& response) override
        {
            if (auto location = response.allHeaderFields().value("Location"))
                onLocation(*location);
        }
        std::function<void(const std::string&)> onLocation;
    };
    ui::Application::sharedApplication().registerURLScheme("https", [opened, redirected](const std::string& url) {
        opened(url);
        auto request = fnd::URL::parse(url);
        if (!request)
            return false;
        net::URLConnection::connectionWithRequest(net::URLRequest(*request),
                                                  std::make_shared<RedirectReader>(redirected));
        return true;
    });
}

// A browser for https. With a session to answer, it loads the address and
// hands the redirect's Location to the session.
class FakeBrowser : public FakeOpener {
public:
    FakeBrowser() : FakeOpener({"https"}) {}

    void loadAndAnswer(const std::shared_ptr<FCSession>& session)
    {
        state_->session = session;
        ui::Application::sharedApplication().unregisterURLScheme("https");
        registerRedirectReadingBrowser([state = state_](const std::string& url) { state->opened.push_back(url); },
                                       [state = state_](const std::string& location) {
                                           fnd::RunLoop::main().post([state, location] { state->deliver(location); });
                                       });
    }
};

}  // namespace signin_test
