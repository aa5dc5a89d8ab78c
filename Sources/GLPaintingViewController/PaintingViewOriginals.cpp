// The painting view's full-resolution originals: images A and B from raw
// files, with the painted mask burnt into the base image.

#include "GLPaintingViewController/PaintingView.h"

#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "gles/FramebufferFunctions.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace {

size_t bytesPerTexel(int format)
{
    switch (format) {
    case kTexture2DPixelFormat_RGBA8888: return 4;
    case kTexture2DPixelFormat_RGB565: return 2;
    case kTexture2DPixelFormat_A8: return 1;
    default: return 0;
    }
}

}  // namespace

void PaintingView::renderOriginals()
{
    if (!makeCurrent())
        return;
    // The files hold the pictures in A's texture layout.
    const unsigned width = texA_->pixelsWide(), height = texA_->pixelsHigh();
    const int format = texA_->pixelFormat();
    const size_t expected = size_t(width) * height * bytesPerTexel(format);
    std::vector<Texture2DRef> originals;
    for (const char* name : {"originalA.data", "originalB.data"}) {
        const std::string path = fnd::Paths::appendingPathComponent(ServiceUtils::appLibraryDir(), name);
        auto bytes = fnd::FileManager::readFile(path);
        if (!bytes) {
            fnd::log("PaintingView: the originals are left as they are: " + bytes.error().localizedDescription());
            return;
        }
        if (bytes->size() != expected) {
            fnd::log("PaintingView: the originals are left as they are: " + path + " holds " +
                     std::to_string(bytes->size()) + " bytes, not the " + std::to_string(expected) + " of a " +
                     std::to_string(width) + " x " + std::to_string(height) + " texture of format " +
                     std::to_string(format));
            return;
        }
        auto texture = Texture2D::create(bytes->data(), format, width, height, texA_->contentSize());
        if (!texture)
            return;
        glBindTexture(GL_TEXTURE_2D, texture->name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        originals.push_back(std::move(texture));
    }
    texA_ = originals[0];
    // While the mask is shown, B waits aside for the tint.
    (texB_ == texRed_ ? savedTexB_ : texB_) = originals[1];

    // The other image through the mask into the base, in a framebuffer of
    // the base's own, rows as the texture keeps them (the picture's top
    // first, so y runs down).
    const Texture2DRef& base = g_tex_direction == 0 ? originals[0] : originals[1];
    const Texture2DRef& other = g_tex_direction == 0 ? originals[1] : originals[0];
    const auto& f = gles::fbo();
    GLuint framebuffer = 0;
    f.genFramebuffers(1, &framebuffer);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, base->name(), 0);
    const gfx::Rect rect = compositeRect();
    glViewport(0, 0, GLsizei(rect.size.width), GLsizei(rect.size.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, GLfloat(rect.size.width), GLfloat(rect.size.height), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    drawThroughMask(other, rect);
    glEnable(GL_TEXTURE_2D);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
    f.deleteFramebuffers(1, &framebuffer);
    refresh();
}
