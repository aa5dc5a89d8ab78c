#include "ShareManager/UI/VTUIAlertView.h"

namespace {

std::vector<std::string> otherTitles(const std::string& other, const std::string& third)
{
    std::vector<std::string> titles{other};
    if (!third.empty())
        titles.push_back(third);
    return titles;
}

}  // namespace

VTUIAlertView::VTUIAlertView(std::string title, std::string message, std::string cancelTitle, std::string otherTitle,
                             std::string thirdTitle)
    : ui::AlertView(std::move(title), std::move(message), {}, cancelTitle, otherTitles(otherTitle, thirdTitle)),
      cancelButtonTitle_(std::move(cancelTitle)), otherButtonTitle_(std::move(otherTitle)),
      thirdButtonTitle_(std::move(thirdTitle))
{
}

std::shared_ptr<VTUIAlertView> VTUIAlertView::create(const std::string& title, const std::string& message,
                                                     const std::string& cancelTitle, Block cancelBlock,
                                                     const std::string& otherTitle, Block otherBlock,
                                                     const std::string& thirdTitle, Block thirdBlock)
{
    auto alert = std::make_shared<VTUIAlertView>(title, message, cancelTitle, otherTitle, thirdTitle);
    alert->adoptBlocks(std::move(cancelBlock), std::move(otherBlock), {}, std::move(thirdBlock));
    return alert;
}

std::shared_ptr<VTUIAlertView> VTUIAlertView::createTextInput(const std::string& title, const std::string& message,
                                                              const std::string& cancelTitle, Block cancelBlock,
                                                              const std::string& otherTitle, TextBlock otherBlock)
{
    auto alert = std::make_shared<VTUIAlertView>(title, message, cancelTitle, otherTitle, std::string());
    alert->adoptBlocks(std::move(cancelBlock), {}, std::move(otherBlock), {});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    return alert;
}

std::shared_ptr<VTUIAlertView> VTUIAlertView::showWithTitle(const std::string& title, const std::string& message,
                                                            const std::string& cancelTitle, Block cancelBlock,
                                                            const std::string& otherTitle, Block otherBlock,
                                                            const std::string& thirdTitle, Block thirdBlock)
{
    auto alert = create(title, message, cancelTitle, std::move(cancelBlock), otherTitle, std::move(otherBlock),
                        thirdTitle, std::move(thirdBlock));
    alert->show();
    return alert;
}

std::shared_ptr<VTUIAlertView> VTUIAlertView::showTextInputWithTitle(const std::string& title,
                                                                     const std::string& message,
                                                                     const std::string& cancelTitle, Block cancelBlock,
                                                                     const std::string& otherTitle,
                                                                     TextBlock otherBlock)
{
    auto alert =
        createTextInput(title, message, cancelTitle, std::move(cancelBlock), otherTitle, std::move(otherBlock));
    alert->show();
    return alert;
}

void VTUIAlertView::adoptBlocks(Block cancelBlock, Block otherBlock, TextBlock otherBlockWithText, Block thirdBlock)
{
    cancelBlock_ = std::move(cancelBlock);
    otherBlock_ = std::move(otherBlock);
    otherBlockWithText_ = std::move(otherBlockWithText);
    thirdBlock_ = std::move(thirdBlock);
    if (cancelBlock_ || otherBlock_ || otherBlockWithText_ || thirdBlock_)
        setDelegate(weakSelf<ui::AlertViewDelegate>());
}

void VTUIAlertView::alertViewWillDismissWithButtonIndex(ui::AlertView& /*alert*/, int buttonIndex)
{
    // By position, not by title: equal titles must not run each other's blocks.
    const int other = firstOtherButtonIndex();
    if (buttonIndex < 0)
        return;
    if (buttonIndex == cancelButtonIndex()) {
        if (cancelBlock_)
            cancelBlock_();
    } else if (buttonIndex == other) {
        if (otherBlockWithText_) {
            const ui::TextField* field = textFieldAtIndex(0);
            otherBlockWithText_(field ? field->text() : std::string());
        } else if (otherBlock_)
            otherBlock_();
    } else if (other >= 0 && buttonIndex == other + 1 && !thirdButtonTitle_.empty()) {
        if (thirdBlock_)
            thirdBlock_();
    }
}
