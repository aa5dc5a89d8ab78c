#pragma once

#include "uikit/Button.h"

// The client's green push button (the decisive step of a screen).
class PCGreenButton : public ui::Button {
public:
    explicit PCGreenButton(const ui::Rect& frame = ui::Rect(), ui::ButtonType type = ui::ButtonType::Custom);

    void awakeFromNib() override;
};
