// The dialog's life: shown for one request (others waiting in a queue),
// answered with Login or Cancel for every request that needs the same
// credentials, and followed by the next waiting request's dialog.
#include "webclient_ui/WCAuthenticationDialog.h"

#include "webclient/WCHTTPRequest.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <algorithm>

namespace {

// The class-wide state; everything about the dialog runs on the main thread.
struct DialogState {
    std::shared_ptr<WCAuthenticationDialog> shown;
    std::vector<std::shared_ptr<WCHTTPRequest>> queue;
};

DialogState& dialogState()
{
    static DialogState state;
    return state;
}

bool isPortrait(ui::DeviceOrientation orientation)
{
    return orientation == ui::DeviceOrientation::Portrait || orientation == ui::DeviceOrientation::PortraitUpsideDown;
}

}  // namespace

WCAuthenticationDialog::WCAuthenticationDialog()
{
    auto& device = ui::Device::currentDevice();
    if (device.userInterfaceIdiom() != ui::UserInterfaceIdiom::Phone)
        return;
    auto& center = fnd::NotificationCenter::defaultCenter();
    keyboardObservation_ = center.observe(ui::kKeyboardWillShowNotification, nullptr,
                                          [this](const fnd::Notification& note) { keyboardWillShow(note); });
    if (!device.isGeneratingDeviceOrientationNotifications()) {
        device.beginGeneratingDeviceOrientationNotifications();
        didEnableRotationNotifications_ = true;
    }
    orientationObservation_ = center.observe(ui::kDeviceOrientationDidChangeNotification, nullptr,
                                             [this](const fnd::Notification&) { orientationChanged(); });
}

WCAuthenticationDialog::~WCAuthenticationDialog()
{
    if (didEnableRotationNotifications_)
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
}

// --- the class's side ---

void WCAuthenticationDialog::installAsRequestDialog()
{
    WCHTTPRequest::setAuthenticationDialogPresenter(&WCAuthenticationDialog::presentAuthenticationDialogForRequest);
}

void WCAuthenticationDialog::presentAuthenticationDialogForRequest(std::shared_ptr<WCHTTPRequest> request)
{
    auto& state = dialogState();
    if (state.shown) {
        state.queue.push_back(std::move(request));
        return;
    }
    auto dialog = std::make_shared<WCAuthenticationDialog>();
    dialog->type_ = request->authenticationNeeded() == 2 ? kProxy : kServer;
    dialog->request_ = std::move(request);
    state.shown = dialog;
    dialog->show();
}

void WCAuthenticationDialog::dismissShownDialog()
{
    if (auto shown = dialogState().shown)
        if (auto* parent = shown->presentingViewController())
            parent->dismissViewController(true);
}

std::shared_ptr<WCAuthenticationDialog> WCAuthenticationDialog::shownDialog() { return dialogState().shown; }

std::vector<std::shared_ptr<WCHTTPRequest>> WCAuthenticationDialog::queuedRequests() { return dialogState().queue; }

void WCAuthenticationDialog::presentNextDialog()
{
    // A queued request may have been answered or ended meanwhile: nobody is
    // to be asked for it any more.
    auto& queue = dialogState().queue;
    while (!queue.empty()) {
        auto next = queue.front();
        queue.erase(queue.begin());
        if (next->isWaitingForCredentials()) {
            presentAuthenticationDialogForRequest(std::move(next));
            return;
        }
    }
}

// --- showing ---

void WCAuthenticationDialog::dismiss()
{
    if (dialogState().shown.get() == this) {
        dismissShownDialog();
        return;
    }
    if (auto* parent = presentingViewController())
        parent->dismissViewController(true);
}

void WCAuthenticationDialog::show()
{
    const ui::ViewRef& root = view();
    for (const auto& subview : std::vector<ui::ViewRef>(root->subviews()))
        subview->removeFromSuperview();
    addNavigationBar();
    tableView_ = std::make_shared<ui::TableView>(ui::Rect(), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->setDataSource(sharedAs<WCAuthenticationDialog>());
    tableView_->setDelegate(sharedAs<WCAuthenticationDialog>());
    root->addSubview(tableView_);
    showTitle();
    tableView_->reloadData();
    tableView_->layoutIfNeeded();
    if (auto* field = usernameField())
        field->becomeFirstResponder();

    if (ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad)
        setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    presentFromHiddenController();
}

// The host asked for as the title; Cancel at the left, Login at the right.
void WCAuthenticationDialog::addNavigationBar()
{
    const ui::ViewRef& root = view();
    navigationBar_ =
        std::make_shared<ui::NavigationBar>(ui::Rect(0, 0, root->bounds().width(), ui::NavigationBar::kHeight));
    navigationBar_->setAutoresizingMask(ui::FlexibleWidth);
    auto item = std::make_shared<ui::NavigationItem>(
        type_ == kProxy ? request_->proxyHost().value_or("") : (request_->url() ? request_->url()->host() : ""));
    std::weak_ptr<WCAuthenticationDialog> weak = sharedAs<WCAuthenticationDialog>();
    auto cancel = std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::Cancel);
    cancel->setAction([weak](ui::BarButtonItem&) {
        if (auto self = weak.lock())
            self->cancelAuthenticationFromDialog();
    });
    auto login = std::make_shared<ui::BarButtonItem>("Login", ui::BarButtonItemStyle::Done);
    login->setAction([weak](ui::BarButtonItem&) {
        if (auto self = weak.lock())
            self->loginWithCredentialsFromDialog();
    });
    item->setLeftBarButtonItem(cancel);
    item->setRightBarButtonItem(login);
    navigationBar_->pushNavigationItem(item);
    root->addSubview(navigationBar_);
}

// From an invisible controller in the application's first window, made on
// first use.
void WCAuthenticationDialog::presentFromHiddenController()
{
    if (!presentingController_) {
        presentingController_ = std::make_shared<WCAutorotatingViewController>();
        const ui::ViewRef& hidden = presentingController_->view();
        hidden->setFrame(ui::Rect());
        hidden->setUserInteractionEnabled(false);
        auto windows = ui::Application::sharedApplication().windows();
        if (!windows.empty())
            windows.front()->addSubview(hidden);
    }
    presentingController_->presentViewController(sharedAs<WCAuthenticationDialog>(), true);
    if (!presentingViewController()) {
        // With no window to show in, nobody can answer: the requests fail
        // now rather than wait for ever.
        fnd::log("The credentials dialog has no window to show in; the requests that asked for it are cancelled");
        cancelAuthenticationFromDialog();
        leave();
    }
}

void WCAuthenticationDialog::showTitle()
{
    if (!navigationBar_ || !navigationBar_->topItem())
        return;
    std::string prompt;
    if (isPortrait(ui::Device::currentDevice().orientation()))
        prompt = type_ == kProxy ? kWCAuthenticationDialogProxyPrompt : kWCAuthenticationDialogServerPrompt;
    navigationBar_->topItem()->setPrompt(prompt);
    navigationBar_->sizeToFit();
    const ui::Rect bounds = view()->bounds();
    const ui::Float barHeight = navigationBar_->frame().height();
    navigationBar_->setFrame(ui::Rect(0, 0, bounds.width(), barHeight));
    if (tableView_)
        tableView_->setFrame(
            ui::Rect(0, barHeight, bounds.width(), std::max<ui::Float>(0, bounds.height() - barHeight)));
}

// --- the answers ---

std::vector<std::shared_ptr<WCHTTPRequest>> WCAuthenticationDialog::requestsRequiringTheseCredentials() const
{
    std::vector<std::shared_ptr<WCHTTPRequest>> matching;
    const auto mine = request_->url();
    // A proxy's credentials answer whoever goes through that proxy, wherever
    // the request itself is headed.
    const auto sameProxy = [this](const WCHTTPRequest& waiting) {
        return waiting.proxyHost() == request_->proxyHost() && waiting.proxyPort() == request_->proxyPort() &&
            waiting.proxyAuthenticationRealm() == request_->proxyAuthenticationRealm();
    };
    const auto sameServer = [this, &mine](const WCHTTPRequest& waiting) {
        const auto theirs = waiting.url();
        return mine && theirs && theirs->host() == mine->host() && theirs->port() == mine->port() &&
            theirs->scheme() == mine->scheme() && waiting.authenticationRealm() == request_->authenticationRealm();
    };
    for (const auto& waiting : dialogState().queue)
        if (waiting->authenticationNeeded() == request_->authenticationNeeded() &&
            (type_ == kProxy ? sameProxy(*waiting) : sameServer(*waiting)))
            matching.push_back(waiting);
    matching.push_back(request_);
    return matching;
}

void WCAuthenticationDialog::loginWithCredentialsFromDialog()
{
    // Held through the answers: a request answered at once may end the
    // class's hold on this dialog.
    auto keep = sharedAs<WCAuthenticationDialog>();
    auto textOf = [](const ui::TextField* field) { return field ? field->text() : std::string(); };
    const std::string user = textOf(usernameField());
    const std::string secret = textOf(passwordField());
    const bool withDomain = asksForDomain();
    const std::string domain = textOf(domainField());
    answered_ = true;
    auto& queue = dialogState().queue;
    for (const auto& each : requestsRequiringTheseCredentials()) {
        if (type_ == kProxy) {
            each->setProxyUsername(user);
            each->setProxyPassword(secret);
            if (withDomain)
                each->setProxyDomain(domain);
        } else {
            each->setUsername(user);
            each->setPassword(secret);
            if (withDomain)
                each->setDomain(domain);
        }
        each->retryUsingSuppliedCredentials();
        std::erase(queue, each);
    }
    dismiss();
}

void WCAuthenticationDialog::cancelAuthenticationFromDialog()
{
    // Held through the answers, as for Login.
    auto keep = sharedAs<WCAuthenticationDialog>();
    answered_ = true;
    auto& queue = dialogState().queue;
    for (const auto& each : requestsRequiringTheseCredentials()) {
        each->cancelAuthentication();
        std::erase(queue, each);
    }
    dismiss();
}

void WCAuthenticationDialog::viewDidDisappear(bool animated)
{
    WCAutorotatingViewController::viewDidDisappear(animated);
    leave();
}

void WCAuthenticationDialog::leave()
{
    keyboardObservation_.reset();
    orientationObservation_.reset();
    if (presentingController_)
        presentingController_->view()->removeFromSuperview();
    // Gone without Login or Cancel (dismissed from outside): the request
    // would otherwise wait for an answer that never comes.
    if (!answered_ && request_->isWaitingForCredentials()) {
        answered_ = true;
        request_->cancelAuthentication();
    }
    auto& state = dialogState();
    if (state.shown.get() == this)
        state.shown.reset();
    presentNextDialog();
}
