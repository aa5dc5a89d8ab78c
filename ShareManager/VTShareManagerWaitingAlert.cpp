// The share manager's waiting alert: a buttonless alert with a spinner, and,
// for uploads, a line of text and a bar for the bytes sent.

#include "ShareManager/VTShareManager.h"

#include "uikit/AccessoryAlertView.h"

#include <cmath>

namespace {

// The message reserves the alert's room for the added views.
constexpr const char* kWaitingAlertMessage = "\n ";
const ui::Rect kBytesSentLabelFrame(12, 75, 260, 25);
const ui::Rect kProgressBarFrame(12, 120, 260, 25);
const ui::Rect kSpinnerFrame(242, 75, 30, 30);
// Without progress the spinner moves to the middle of the line.
constexpr ui::Float kSpinnerShiftWithoutProgress = 121;
// Pushes the alert below the middle, where its added views have room.
constexpr ui::Float kWaitingAlertDrop = 70;
// The accessory spans the box's width down to the bar's bottom.
const ui::Rect kAccessoryFrame(0, 0, 284, 145);

}  // namespace

void VTShareManager::showWaitingAlertWithProgress(bool progress, const std::string& title)
{
    // One waiting alert at a time: one left up could never be taken down.
    hideWaitingAlert();

    auto accessory = std::make_shared<ui::View>(kAccessoryFrame);
    accessory->setBackgroundColor(ui::Color::clear());
    accessory->setOpaque(false);

    auto label = std::make_shared<ui::Label>(kBytesSentLabelFrame);
    label->setBackgroundColor(ui::Color::white().withAlpha(0));
    label->setTextColor(ui::Color::white());
    accessory->addSubview(label);

    auto bar = std::make_shared<ui::ProgressView>(kProgressBarFrame);
    accessory->addSubview(bar);

    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    ui::Rect spinnerFrame = kSpinnerFrame;
    if (!progress)
        spinnerFrame.origin.x -= kSpinnerShiftWithoutProgress;
    spinner->setFrame(spinnerFrame);
    spinner->startAnimating();
    accessory->addSubview(spinner);

    auto alert = std::make_shared<AccessoryAlertView>(title, kWaitingAlertMessage, accessory);
    alert->setTransform(ui::AffineTransform::makeTranslation(0, kWaitingAlertDrop));
    waitingAlert_ = alert;
    waitingAlertBytesSentLabel_ = label;
    waitingAlertUploadProgressView_ = bar;

    alert->show();
    label->setText("Preparing...");
    bar->setProgress(0);
    if (!progress) {
        label->setHidden(true);
        bar->setHidden(true);
    }
}

void VTShareManager::showImageUploadProgress(float fraction, unsigned imageLength)
{
    if (!waitingAlertBytesSentLabel_ || !waitingAlertUploadProgressView_)
        return;
    waitingAlertUploadProgressView_->setProgress(fraction);
    const auto sent = static_cast<unsigned>(std::lround(double(fraction) * imageLength));
    if (sent == imageLength)
        waitingAlertBytesSentLabel_->setText("Finishing upload...");
    else
        waitingAlertBytesSentLabel_->setText(std::to_string(sent / 1024) + " kb of " +
                                             std::to_string(imageLength / 1024) + " kb");
}

void VTShareManager::hideWaitingAlert()
{
    if (!waitingAlert_)
        return;
    std::shared_ptr<ui::AlertView> alert = std::exchange(waitingAlert_, nullptr);
    waitingAlertBytesSentLabel_ = nullptr;
    waitingAlertUploadProgressView_ = nullptr;
    alert->dismissWithClickedButtonIndex(0, true);
}
