#include "ImageEditorViewController/ARGBBitmapContext.h"

#include <cstdio>

gfx::BitmapContextRef CreateARGBBitmapContext(int pixelsWide, int pixelsHigh)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    auto context = gfx::BitmapContext::create(pixelsWide, pixelsHigh, gfx::AlphaInfo::PremultipliedFirst);
    if (!context) {
        // A positive size fails only because its buffer cannot be had: above
        // the layer's pixel limit or out of memory.
        const bool memory =
            context.error().code == gfx::OutOfMemoryError || context.error().code == gfx::InvalidSizeError;
        std::fputs(memory ? "Memory not allocated!" : "Context not created!", stderr);
        return nullptr;
    }
    return context.value();
}
