#include "webview/WebKitCookieMirror.h"

#include "webview/WebKitContext.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

#include <algorithm>
#include <memory>

namespace ui {

namespace {

// Origins whose pages are remembered for copying cookies back.
constexpr size_t kRememberedPages = 16;

SoupCookie* soupCookieFor(const net::HTTPCookie& cookie)
{
    SoupCookie* soup = soup_cookie_new(cookie.name().c_str(), cookie.value().c_str(), cookie.domain().c_str(),
                                       cookie.path().c_str(), -1);
    if (cookie.expiresDate()) {
        GDateTime* expires = g_date_time_new_from_unix_utc(gint64(cookie.expiresDate()->timeIntervalSince1970()));
        soup_cookie_set_expires(soup, expires);
        g_date_time_unref(expires);
    }
    soup_cookie_set_secure(soup, cookie.isSecure());
    soup_cookie_set_http_only(soup, cookie.isHTTPOnly());
    return soup;
}

net::HTTPCookie cookieForSoup(SoupCookie* soup)
{
    std::optional<fnd::Date> expires;
    if (GDateTime* date = soup_cookie_get_expires(soup))
        expires = fnd::Date::fromTimeIntervalSince1970(double(g_date_time_to_unix(date)));
    return net::HTTPCookie(soup_cookie_get_name(soup), soup_cookie_get_value(soup), soup_cookie_get_domain(soup),
                           soup_cookie_get_path(soup), expires, soup_cookie_get_secure(soup),
                           soup_cookie_get_http_only(soup));
}

std::string originOf(const std::string& url)
{
    auto parsed = fnd::URL::parse(url);
    return parsed ? parsed->scheme() + "://" + parsed->host() + ":" + std::to_string(parsed->port().value_or(0)) : url;
}

bool hasIdentity(const std::vector<net::HTTPCookie>& cookies, const net::HTTPCookie& cookie)
{
    return std::any_of(cookies.begin(), cookies.end(), [&](const auto& c) { return c.sameIdentity(cookie); });
}

}  // namespace

WebKitCookieMirror& WebKitCookieMirror::shared()
{
    static WebKitCookieMirror* mirror = new WebKitCookieMirror();  // lives as long as the process and its context
    return *mirror;
}

WebKitCookieMirror::WebKitCookieMirror() : manager_(webkit_web_context_get_cookie_manager(sharedWebKitContext()))
{
    g_signal_connect(manager_, "changed", G_CALLBACK(+[](WebKitCookieManager*, gpointer data) {
                         static_cast<WebKitCookieMirror*>(data)->copyBack();
                     }),
                     this);
    storageChanges_ = fnd::NotificationCenter::defaultCenter().observe(
        net::HTTPCookieStorage::kCookiesChangedNotification, nullptr, [this](const fnd::Notification&) {
            // The storage may change on any thread; WebKit is the main thread's.
            // `this` is the process's one mirror, which is never destroyed.
            fnd::RunLoop::main().post([this] { copyIn(); }, fnd::kCommonRunLoopModes);
        });
    copyIn();
}

void WebKitCookieMirror::whenSettled(std::function<void()> then)
{
    if (pending_ == 0)
        then();
    else
        waiting_.push_back(std::move(then));
}

void WebKitCookieMirror::notePage(const std::string& url)
{
    std::erase_if(pages_, [&](const std::string& page) { return originOf(page) == originOf(url); });
    pages_.push_front(url);
    if (pages_.size() > kRememberedPages)
        pages_.pop_back();
    // The response that brought the page may have set cookies before the
    // page was known here: WebKit's change came while no page of the origin
    // was remembered, and none may follow.
    copyBack(url);
}

void WebKitCookieMirror::settledOne()
{
    if (pending_ > 0 && --pending_ == 0) {
        for (auto& then : std::exchange(waiting_, {}))
            then();
    }
}

void WebKitCookieMirror::copyIn()
{
    const int pendingBefore = pending_;
    const std::vector<net::HTTPCookie> now = net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies();
    const auto answered = +[](GObject* manager, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
        if (error)
            g_error_free(error);
        static_cast<WebKitCookieMirror*>(data)->settledOne();
    };
    for (const net::HTTPCookie& gone : mirrored_) {
        if (hasIdentity(now, gone))
            continue;
        SoupCookie* soup = soupCookieFor(gone);
        ++pending_;
        webkit_cookie_manager_delete_cookie(
            manager_, soup, nullptr,
            [](GObject* manager, GAsyncResult* result, gpointer data) {
                GError* error = nullptr;
                webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
                if (error)
                    g_error_free(error);
                static_cast<WebKitCookieMirror*>(data)->settledOne();
            },
            this);
        soup_cookie_free(soup);
    }
    for (const net::HTTPCookie& cookie : now) {
        if (std::find(mirrored_.begin(), mirrored_.end(), cookie) != mirrored_.end())
            continue;
        SoupCookie* soup = soupCookieFor(cookie);
        ++pending_;
        webkit_cookie_manager_add_cookie(manager_, soup, nullptr, answered, this);
        soup_cookie_free(soup);
    }
    mirrored_ = now;
    if (pending_ != pendingBefore)
        ++copiesIn_;
}

void WebKitCookieMirror::copyBack()
{
    for (const std::string& page : pages_)
        copyBack(page);
}

// A question to WebKit about one page's cookies: the page, and how many
// copies into WebKit had started when it was asked.
struct WebKitCookieMirror::CopyBackRequest {
    std::string page;
    uint64_t copiesIn;
};

void WebKitCookieMirror::copyBack(const std::string& page)
{
    webkit_cookie_manager_get_cookies(
        manager_, page.c_str(), nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer data) {
            std::unique_ptr<CopyBackRequest> asked(static_cast<CopyBackRequest*>(data));
            GError* error = nullptr;
            GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error);
            if (error) {
                g_error_free(error);
                return;
            }
            std::vector<net::HTTPCookie> cookies;
            for (GList* item = list; item; item = item->next)
                cookies.push_back(cookieForSoup(static_cast<SoupCookie*>(item->data)));
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            // Not inside WebKit's callback: the storage's observers may run
            // the main loop themselves (a script evaluation), which GLib's
            // context, busy with this callback, would not take part in.
            fnd::RunLoop::main().post(
                [asked = *asked, cookies = std::move(cookies)] {
                    WebKitCookieMirror::shared().copiedBack(asked, cookies);
                },
                fnd::kCommonRunLoopModes);
        },
        new CopyBackRequest{page, copiesIn_});
}

void WebKitCookieMirror::copiedBack(const CopyBackRequest& asked, const std::vector<net::HTTPCookie>& cookies)
{
    // The storage changed WebKit after the question went out: the answer may
    // lack a cookie just copied in (which would read as the page deleting
    // it) or hold one just deleted (which would bring it back). Ask again.
    if (asked.copiesIn != copiesIn_) {
        copyBack(asked.page);
        return;
    }
    const std::string& url = asked.page;
    auto parsed = fnd::URL::parse(url);
    if (!parsed)
        return;
    auto& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    // What WebKit was given already is not news; the mirror's own record
    // changes first, so that the storage's announcement finds nothing to copy in.
    for (const net::HTTPCookie& cookie : cookies) {
        if (std::find(mirrored_.begin(), mirrored_.end(), cookie) != mirrored_.end())
            continue;
        std::erase_if(mirrored_, [&](const auto& m) { return m.sameIdentity(cookie); });
        mirrored_.push_back(cookie);
        storage.setCookie(cookie);
    }
    // A cookie WebKit had for this page and has no more: the page deleted it
    // (unless a copy into WebKit is still on its way).
    for (const net::HTTPCookie& stored : storage.cookiesForURL(*parsed)) {
        if (pending_ == 0 && !hasIdentity(cookies, stored) && hasIdentity(mirrored_, stored)) {
            std::erase_if(mirrored_, [&](const auto& m) { return m.sameIdentity(stored); });
            storage.deleteCookie(stored);
        }
    }
}

}  // namespace ui
