#include "ToolTipsManager/ToolTipsManager.h"

#include "uikit/Application.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"
#include "foundation/WeakSelf.h"

#include <cmath>

namespace {

// The overlay covers the hint's screen area, the design's 320 x 480, with
// the back image in its middle.
const ui::Rect kOverlayFrame(0, 0, 320, 480);
const ui::Point kBackCentre{160, 240};
constexpr ui::Float kLabelLeft = 20, kLabelTop = 15, kLabelWidthInset = 40, kLabelHeightInset = 60;
constexpr ui::Float kDontShowLeft = 15, kDismissRightInset = 18, kButtonBottomInset = 23;
constexpr int kMessageLines = 10;

ui::Size imageSize(std::string_view name)
{
    auto image = gfx::Image::named(name);
    return image ? image->size() : ui::Size();
}

ui::Window* hostWindow()
{
    ui::Application& app = ui::Application::sharedApplication();
    if (ui::Window* key = app.keyWindow())
        return key;
    auto windows = app.windows();
    return windows.empty() ? nullptr : windows.front().get();
}

}  // namespace

std::shared_ptr<ToolTipsManager> ToolTipsManager::sharedToolTipsManager()
{
    static const std::shared_ptr<ToolTipsManager> shared = create();
    return shared;
}

std::shared_ptr<ToolTipsManager> ToolTipsManager::create()
{
    return std::shared_ptr<ToolTipsManager>(new ToolTipsManager());
}

const fnd::Value::Dictionary& ToolTipsManager::toolTipsShowingDictionary()
{
    if (!showing_)
        showing_ = fnd::UserDefaults::standard()
                       .dictionaryForKey(kShowingToolTipsDictionaryKey)
                       .value_or(fnd::Value::Dictionary());
    return *showing_;
}

void ToolTipsManager::resetTooltips()
{
    showing_ = fnd::Value::Dictionary();
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(*showing_), kShowingToolTipsDictionaryKey);
    defaults.synchronize();
}

void ToolTipsManager::storeAnswer(bool showAgain)
{
    if (currentKey_.empty())
        return;
    toolTipsShowingDictionary();
    (*showing_)[currentKey_] = showAgain;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(*showing_), kShowingToolTipsDictionaryKey);
    defaults.synchronize();
}

bool ToolTipsManager::showToolTipWithKey(const std::string& key, const std::string& message,
                                         std::weak_ptr<ToolTipsManagerDelegate> delegate)
{
    currentKey_.clear();
    const auto& showing = toolTipsShowingDictionary();
    if (auto it = showing.find(key); it != showing.end() && !it->second.boolValue())
        return false;
    ui::Window* window = hostWindow();
    if (!window) {
        fnd::log("tool tips: there is no window to show the hint \"" + key + "\" on");
        return false;
    }
    currentKey_ = key;
    // A hint still shown gives way without telling its delegate.
    if (overlay_)
        overlay_->removeFromSuperview();
    overlay_ = makeOverlay(message);
    delegate_ = std::move(delegate);
    overlay_->setAlpha(0);
    window->addSubview(overlay_);
    auto shown = overlay_;
    ui::View::animate(kFadeSeconds, 0, ui::AnimationOptionCurveEaseInOut, [shown] { shown->setAlpha(1); });
    return true;
}

std::shared_ptr<ui::View> ToolTipsManager::makeOverlay(const std::string& message)
{
    auto overlay = std::make_shared<ui::View>(kOverlayFrame);
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.6f));

    const ui::Size back = imageSize(kBackImageName);
    const ui::Rect backFrame(std::round(kBackCentre.x - back.width / 2), std::round(kBackCentre.y - back.height / 2),
                             back.width, back.height);
    auto backView = ui::makeImageView(backFrame, kBackImageName);
    // The buttons sit on the image, which must pass their touches on.
    backView->setUserInteractionEnabled(true);
    overlay->addSubview(backView);

    auto label =
        ui::makeLabel(ui::Rect(kLabelLeft, kLabelTop, back.width - kLabelWidthInset, back.height - kLabelHeightInset),
                      message, ui::Font::named("Helvetica", 16), ui::Color::white(), ui::TextAlignment::Center);
    label->setNumberOfLines(kMessageLines);
    backView->addSubview(label);

    auto dontShow = makeAnswerButton(kDontShowImageName, false);
    const ui::Size dontShowSize = dontShow->frame().size;
    dontShow->setFrame(ui::Rect(kDontShowLeft, back.height - kButtonBottomInset - dontShowSize.height,
                                dontShowSize.width, dontShowSize.height));
    backView->addSubview(dontShow);

    auto dismiss = makeAnswerButton(kDismissImageName, true);
    const ui::Size dismissSize = dismiss->frame().size;
    dismiss->setFrame(ui::Rect(back.width - kDismissRightInset - dismissSize.width,
                               back.height - kButtonBottomInset - dismissSize.height, dismissSize.width,
                               dismissSize.height));
    backView->addSubview(dismiss);
    return overlay;
}

std::shared_ptr<ui::Button> ToolTipsManager::makeAnswerButton(std::string_view imageName, bool showAgain)
{
    auto button = ui::makeImageButton(ui::Rect(ui::Point(), imageSize(imageName)), imageName);
    button->addAction(
        [weak = fnd::weakOf(this), showAgain](ui::Control*, const ui::Event*) {
            if (auto self = weak.lock())
                self->answer(showAgain);
        },
        ui::ControlEventTouchUpInside);
    return button;
}

void ToolTipsManager::answer(bool showAgain)
{
    storeAnswer(showAgain);
    currentKey_.clear();
    closeCurrentToolTipAnimated(true);
}

void ToolTipsManager::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex)
{
    storeAnswer(buttonIndex != 0);
}

void ToolTipsManager::closeCurrentToolTipAnimated(bool animated)
{
    if (!overlay_)
        return;
    if (!animated) {
        closeNow();
        return;
    }
    auto fading = overlay_;
    ui::View::animate(
        kFadeSeconds, 0, ui::AnimationOptionCurveEaseInOut, [fading] { fading->setAlpha(0); },
        [weak = fnd::weakOf(this), fading](bool) {
            // A hint shown meanwhile is not this one's to close.
            auto self = weak.lock();
            if (self && self->overlay_ == fading)
                self->closeNow();
        });
}

void ToolTipsManager::closeNow()
{
    overlay_->removeFromSuperview();
    overlay_.reset();
    auto delegate = delegate_.lock();
    delegate_.reset();
    if (delegate)
        delegate->toolTipDidFinish(*this);
}
