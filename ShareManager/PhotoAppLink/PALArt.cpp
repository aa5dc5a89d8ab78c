#include "ShareManager/PhotoAppLink/PALArt.h"

gfx::ImageRef palStretchableImage(std::string_view name, int left, int top)
{
    gfx::ImageRef image = gfx::Image::named(name);
    return image ? image->stretchableImageWithLeftCapWidth(left, top) : nullptr;
}

gfx::ImageRef palButtonBackground() { return palStretchableImage("PAL_button_background.png", 5, 12); }
