#pragma once

#include "uikit/AlertView.h"

#include <functional>
#include <memory>
#include <string>

// An alert whose buttons run blocks: it is its own delegate and runs the
// pressed button's block just before it goes. Buttons are told apart by their
// index (cancel, first other, the next), so two buttons of one title still run
// their own blocks. An alert made without any block has no delegate and is a
// plain alert.
class VTUIAlertView : public ui::AlertView, public ui::AlertViewDelegate {
public:
    using Block = std::function<void()>;
    using TextBlock = std::function<void(const std::string& text)>;

    VTUIAlertView(std::string title, std::string message, std::string cancelTitle, std::string otherTitle,
                  std::string thirdTitle);

    // The two-button and three-button alerts (an empty third title makes no
    // third button).
    static std::shared_ptr<VTUIAlertView> create(const std::string& title, const std::string& message,
                                                 const std::string& cancelTitle, Block cancelBlock,
                                                 const std::string& otherTitle, Block otherBlock,
                                                 const std::string& thirdTitle = {}, Block thirdBlock = {});
    // The text-input alert: the other block gets the text of the alert's
    // field, empty or not.
    static std::shared_ptr<VTUIAlertView> createTextInput(const std::string& title, const std::string& message,
                                                          const std::string& cancelTitle, Block cancelBlock,
                                                          const std::string& otherTitle, TextBlock otherBlock);
    // Make and show at once.
    static std::shared_ptr<VTUIAlertView> showWithTitle(const std::string& title, const std::string& message,
                                                        const std::string& cancelTitle, Block cancelBlock,
                                                        const std::string& otherTitle, Block otherBlock,
                                                        const std::string& thirdTitle = {}, Block thirdBlock = {});
    static std::shared_ptr<VTUIAlertView> showTextInputWithTitle(const std::string& title, const std::string& message,
                                                                 const std::string& cancelTitle, Block cancelBlock,
                                                                 const std::string& otherTitle, TextBlock otherBlock);

    const Block& cancelBlock() const { return cancelBlock_; }
    const Block& otherBlock() const { return otherBlock_; }
    const TextBlock& otherBlockWithText() const { return otherBlockWithText_; }
    const Block& thirdBlock() const { return thirdBlock_; }
    const std::string& cancelButtonTitle() const { return cancelButtonTitle_; }
    const std::string& otherButtonTitle() const { return otherButtonTitle_; }
    const std::string& thirdButtonTitle() const { return thirdButtonTitle_; }

    void alertViewWillDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    // Becomes its own delegate when it has a block to run.
    void adoptBlocks(Block cancelBlock, Block otherBlock, TextBlock otherBlockWithText, Block thirdBlock);

    std::string cancelButtonTitle_, otherButtonTitle_, thirdButtonTitle_;
    Block cancelBlock_, otherBlock_, thirdBlock_;
    TextBlock otherBlockWithText_;
};
