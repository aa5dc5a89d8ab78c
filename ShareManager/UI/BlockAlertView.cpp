#include "ShareManager/UI/BlockAlertView.h"

void BlockAlertView::show(const std::string& title, const std::string& message, const std::string& cancelTitle,
                          Block cancelBlock, const std::string& otherTitle, Block otherBlock)
{
    auto blocks = std::make_shared<BlockAlertView>();
    blocks->cancel_ = std::move(cancelBlock);
    blocks->other_ = std::move(otherBlock);
    blocks->keepAlive_ = blocks;
    ui::AlertView::create(title, message, blocks, cancelTitle, {otherTitle})->show();
}

void BlockAlertView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const Block& block = buttonIndex == alert.cancelButtonIndex() ? cancel_ : other_;
    if (block)
        block();
    keepAlive_.reset();  // the last thing: this may go with it
}
