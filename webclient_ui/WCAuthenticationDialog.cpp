// The dialog's life: shown for one request (others waiting in a queue),
// answered with Login or Cancel for every request that needs the same
// credentials, and followed by the next waiting request's dialog.
#include "webclient_ui/WCAuthenticationDialog.h"

#include "webclient/WCHTTPRequest.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    auto& queue = dialogState().queue;
    if (queue.empty())
        return;
    auto next = queue.front();
    queue.erase(queue.begin());
    presentAuthenticationDialogForRequest(std::move(next));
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
    for (const auto& waiting : dialogState().queue) {
        const auto theirs = waiting->url();
        if (waiting->authenticationNeeded() == request_->authenticationNeeded() && mine && theirs &&
            theirs->host() == mine->host() && theirs->port() == mine->port() && theirs->scheme() == mine->scheme() &&
            waiting->authenticationRealm() == request_->authenticationRealm())
            matching.push_back(waiting);
    }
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
    auto& state = dialogState();
    if (state.shown.get() == this)
        state.shown.reset();
    presentNextDialog();
}

// --- the phone layout ---

void WCAuthenticationDialog::keyboardWillShow(const fnd::Notification& notification)
{
    if (!tableView_)
        return;
    const ui::Float height =
        ui::Keyboard::frameFromUserInfo(notification.userInfo(), ui::kKeyboardFrameEndUserInfoKey).height();
    ui::EdgeInsets content = tableView_->contentInset();
    content.bottom = height;
    tableView_->setContentInset(content);
    ui::EdgeInsets indicators = tableView_->scrollIndicatorInsets();
    indicators.bottom = height;
    tableView_->setScrollIndicatorInsets(indicators);
}

// The sheet follows the device (this platform has no status bar of its own
// to ask): upside down a half turn, landscape a quarter turn either way,
// sized to the application frame turned with it. A device turned left shows
// the interface turned right, and the other way round.
void WCAuthenticationDialog::orientationChanged()
{
    showTitle();
    const auto orientation = ui::Device::currentDevice().orientation();
    ui::Float angle = 0;
    if (orientation == ui::DeviceOrientation::PortraitUpsideDown)
        angle = std::numbers::pi_v<ui::Float>;
    else if (orientation == ui::DeviceOrientation::LandscapeLeft)
        angle = std::numbers::pi_v<ui::Float> / 2;
    else if (orientation == ui::DeviceOrientation::LandscapeRight)
        angle = -std::numbers::pi_v<ui::Float> / 2;
    ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    if (ui::isLandscape(orientation))
        frame = ui::Rect(frame.minX(), frame.minY(), frame.height(), frame.width());
    std::weak_ptr<WCAuthenticationDialog> weak = sharedAs<WCAuthenticationDialog>();
    ui::View::animate(0.3, [weak, angle, frame] {
        if (auto self = weak.lock()) {
            self->view()->setTransform(ui::AffineTransform::makeRotation(angle));
            self->view()->setBounds(ui::Rect(0, 0, frame.width(), frame.height()));
        }
    });
}
