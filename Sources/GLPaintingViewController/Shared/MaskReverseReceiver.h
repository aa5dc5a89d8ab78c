#pragma once

namespace ui {
class Control;
}

// What the mask painter tells the effect toolbar when the user reverses the
// mask: the toolbar takes over g_tex_direction as its reversed-mask setting.
// Declared here, without GL or the toolbar, so that neither links the other.
class MaskReverseReceiver {
public:
    virtual ~MaskReverseReceiver() = default;
    // `sender` is null when the painter calls.
    virtual void buttonReverseTouch(ui::Control* sender) = 0;
};
