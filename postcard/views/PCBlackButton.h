#pragma once

#include "uikit/Button.h"

#include <memory>

// The client's dark push button; one an interface file tags 1337 is the red
// warning button instead.
class PCBlackButton : public ui::Button {
public:
    // Black, 300 x 46 at the origin.
    static std::shared_ptr<PCBlackButton> buttonWithType(ui::ButtonType type);

    explicit PCBlackButton(const ui::Rect& frame = ui::Rect(), ui::ButtonType type = ui::ButtonType::Custom);

    void awakeFromNib() override;

    static constexpr int kRedTag = 1337;
};
