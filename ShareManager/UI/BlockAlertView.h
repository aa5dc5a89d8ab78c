#pragma once

#include "uikit/AlertView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A one-shot alert whose buttons run blocks: the cancel button's block, or
// the block of the other button pressed. It keeps itself alive while shown.
class BlockAlertView : public ui::AlertViewDelegate, public std::enable_shared_from_this<BlockAlertView> {
public:
    using Block = std::function<void()>;

    static void show(const std::string& title, const std::string& message, const std::string& cancelTitle,
                     Block cancelBlock, const std::string& otherTitle, Block otherBlock);

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    Block cancel_, other_;
    std::shared_ptr<BlockAlertView> keepAlive_;
};
