#include "facebook/session/FCNativeDialogs.h"

#include "facebook/core/FCErrorDomain.h"

#include "services/ClassLookup.h"

#include "foundation/Log.h"

namespace {

// The session that decides: the one given, else the active one (never made here).
std::shared_ptr<FCSession> sessionToCheck(const std::shared_ptr<FCSession>& session)
{
    return session ? session : FCSession::activeSessionIfOpen();
}

void tell(const FCNativeDialogs::Handler& handler, FCNativeDialogResult result, const std::optional<fnd::Error>& error)
{
    if (handler)
        handler(result, error);
}

}  // namespace

fnd::Error FCNativeDialogs::createError(std::string_view reason)
{
    fnd::Error error{std::string(FacebookSDKDomain), FCErrorNativeDialog, fnd::Value::dictionary()};
    error.userInfo.set(FCErrorNativeDialogReasonKey, std::string(reason));
    return error;
}

std::shared_ptr<svc::ComposeViewController>
FCNativeDialogs::composeViewControllerWithSession(const std::shared_ptr<FCSession>& session, const Handler& handler)
{
    std::string_view reason;
    std::shared_ptr<svc::ComposeViewController> sheet;
    if (!svc::classExists("SLComposeViewController") ||
        !svc::ComposeViewController::isAvailableForServiceType(svc::ComposeServiceType::Facebook)) {
        reason = FCErrorNativeDialogNotSupported;
    } else if (const std::shared_ptr<FCSession> checked = sessionToCheck(session);
               checked && checked->isOpen() && checked->loginType() != FCSessionLoginTypeSystemAccount) {
        reason = FCErrorNativeDialogInvalidForSession;
    } else {
        sheet = svc::ComposeViewController::composeViewControllerForServiceType(svc::ComposeServiceType::Facebook);
        if (!sheet)
            reason = FCErrorNativeDialogCantBeDisplayed;
    }
    if (!sheet)
        tell(handler, FCNativeDialogResultError, createError(reason));
    return sheet;
}

bool FCNativeDialogs::canPresentShareDialogWithSession(const std::shared_ptr<FCSession>& session)
{
    return composeViewControllerWithSession(session, nullptr) != nullptr;
}

bool FCNativeDialogs::presentShareDialogModallyFrom(ui::ViewController& presenter,
                                                    const std::optional<std::string>& text, gfx::ImageRef image,
                                                    const std::optional<std::string>& url, Handler handler)
{
    std::vector<gfx::ImageRef> images;
    if (image)
        images.push_back(std::move(image));
    std::vector<std::string> urls;
    if (url)
        urls.push_back(*url);
    return presentShareDialogModallyFrom(presenter, nullptr, text, images, urls, std::move(handler));
}

bool FCNativeDialogs::presentShareDialogModallyFrom(ui::ViewController& presenter,
                                                    const std::optional<std::string>& text,
                                                    const std::vector<gfx::ImageRef>& images,
                                                    const std::vector<std::string>& urls, Handler handler)
{
    return presentShareDialogModallyFrom(presenter, nullptr, text, images, urls, std::move(handler));
}

bool FCNativeDialogs::presentShareDialogModallyFrom(ui::ViewController& presenter,
                                                    const std::shared_ptr<FCSession>& session,
                                                    const std::optional<std::string>& text,
                                                    const std::vector<gfx::ImageRef>& images,
                                                    const std::vector<std::string>& urls, Handler handler)
{
    try {
        const std::shared_ptr<svc::ComposeViewController> sheet = composeViewControllerWithSession(session, handler);
        if (!sheet)
            return false;
        if (text)
            sheet->setInitialText(*text);
        for (const gfx::ImageRef& image : images)
            sheet->addImage(image);
        for (const std::string& url : urls)
            sheet->addURL(url);
        sheet->setCompletionHandler([handler](svc::ComposeViewControllerResult result) {
            tell(handler,
                 result == svc::ComposeViewControllerResult::Done ? FCNativeDialogResultSucceeded
                                                                  : FCNativeDialogResultCancelled,
                 std::nullopt);
        });
        presenter.presentViewController(sheet, true);
        return true;
    } catch (const FCInvalidOperationException& exception) {
        fnd::log("FCNativeDialogs: " + exception.reason());
        tell(handler, FCNativeDialogResultError, createError(FCErrorNativeDialogCantBeDisplayed));
        return false;
    }
}
