#include "GLPaintingViewController/PaintingView.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/StampQueue.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "GLPaintingViewController/TexturePixels.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"

#include "DeviceInfo/DeviceInfo.h"

#include "gles/FramebufferFunctions.h"

#include "graphics/Bitmap.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "services/AssetsLibrary.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

std::int32_t g_erase_mode = 0;
GLuint g_tex_mask_FrameBuffer = 0;

namespace {

// An RGBA8888 texture of w x h content, every texel zero. The mask is made
// this way whatever image A's layout: an opaque A would otherwise give a
// 16-bit texture without alpha, where coverage cannot live.
Texture2DRef clearedRGBATexture(gfx::Size content)
{
    const unsigned w = powerOfTwoAtLeast(unsigned(content.width)), h = powerOfTwoAtLeast(unsigned(content.height));
    const std::vector<uint8_t> zeros(size_t(w) * h * 4, 0);
    return Texture2D::create(zeros.data(), kTexture2DPixelFormat_RGBA8888, w, h, content);
}

// Solid (1, 0, 0, 0.7), premultiplied, of the given pixel size.
Texture2DRef redTexture(const Texture2DRef& like)
{
    const unsigned w = like->pixelsWide(), h = like->pixelsHigh();
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 179;  // 0.7 * 255, premultiplied red
        px[i + 3] = 179;
    }
    return Texture2D::create(px.data(), kTexture2DPixelFormat_RGBA8888, w, h, like->contentSize());
}

void writeOriginal(const gfx::ImageRef& image, const char* name)
{
    const std::string path = ServiceUtils::appLibraryDir() + "/" + name;
    auto jpeg = image->jpegRepresentation(1.0f);
    if (!jpeg.ok()) {
        fnd::log("PaintingView: cannot encode " + path + ": " + jpeg.error().localizedDescription());
        return;
    }
    auto written = fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(*jpeg));
    if (!written.ok())
        fnd::log("PaintingView: cannot write " + path + ": " + written.error().localizedDescription());
}

// The brush with every channel scaled by `alpha`: its pixels are
// premultiplied, so the whole stamp fades evenly.
gfx::ImageRef fadedBrush(const gfx::ImageRef& brush, float alpha)
{
    const auto& bitmap = brush->bitmap();
    auto px = bitmap->pixels(gfx::AlphaInfo::PremultipliedLast);
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    for (auto& c : px)
        c = uint8_t(std::lround(float(c) * a));
    auto faded =
        gfx::Bitmap::create(bitmap->width(), bitmap->height(), gfx::AlphaInfo::PremultipliedLast, std::move(px));
    return faded.ok() ? gfx::Image::make(*faded) : nullptr;
}

int deviceScaleFactorOfThisDevice()
{
    const int major = std::atoi(DeviceInfo::iosVersion().c_str());
    return major >= 5 && DeviceInfo::hasRetinaDisplay() ? 2 : 1;
}

}  // namespace

PaintingView::PaintingView(const ui::Rect& frame)
    : VTPanZoomView(frame), history_(maskFolderPath(kUndoMasksStackFolderName))
{
}

std::shared_ptr<PaintingView> PaintingView::create(const ui::Rect& frame, const gfx::ImageRef& imageA,
                                                   const gfx::ImageRef& imageB)
{
    std::shared_ptr<PaintingView> view(new PaintingView(frame));
    if (!imageA || !imageB) {
        fnd::log("PaintingView: both images are needed");
        return nullptr;
    }
    return view->setUp(imageA, imageB) ? view : nullptr;
}

bool PaintingView::setUp(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB)
{
    auto context = gles::Context::create();
    if (!context.ok())
        return false;
    context_ = *context;
    if (!makeCurrent())
        return false;
    setMultipleTouchEnabled(true);
    _deviceScaleFactor = deviceScaleFactorOfThisDevice();
    // The renderbuffer, the projection, the viewport and the composite all
    // follow one scale; a content scale of its own would show only part of
    // the picture.
    setContentScaleFactor(float(_deviceScaleFactor));

    writeOriginal(imageA, "originalAA.data");
    writeOriginal(imageB, "originalBB.data");
    aSize_ = imageA->size();
    bSize_ = imageB->size();
    const auto copyA = UIImageVUZOptimizations::scaleAndRotateImage(imageA, resolutionToFit_, resolutionToFit_);
    const auto copyB = UIImageVUZOptimizations::scaleAndRotateImage(imageB, resolutionToFit_, resolutionToFit_);
    if (!copyA || !copyB)
        return false;
    texA_ = Texture2D::create(copyA);
    texB_ = Texture2D::create(copyB);
    if (!texA_ || !texB_)
        return false;
    for (const auto& texture : {texA_, texB_}) {
        glBindTexture(GL_TEXTURE_2D, texture->name());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    tex_mask_ = clearedRGBATexture(texA_->contentSize());
    if (!tex_mask_)
        return false;
    texRed_ = redTexture(tex_mask_);
    setBrush(gfx::Image::named("brush_s.png"));

    const float w = float(texA_->contentSize().width), h = float(texA_->contentSize().height);
    if (w > h) {
        isLandscapeDrawing_ = true;
        zoomScale_ = 800 / w;
    } else if (w == h || w == 0) {
        zoomScale_ = w > 0 ? 640 / w : 1;
    } else {
        isLandscapeDrawing_ = false;
        zoomScale_ = 640 / h;
        if (w * zoomScale_ > 800)
            zoomScale_ = 800 / h;
    }
    setFrame(ui::Rect(frame().origin.x, frame().origin.y, w, h));
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    needsErase_ = true;
    showMask_ = false;
    return true;
}

PaintingView::~PaintingView()
{
    if (!context_)
        return;
    auto previous = gles::Context::currentContext();
    // Without its context current the textures below are freed in none: GL leaks them.
    fnd::logIfFailed(gles::Context::setCurrentContext(context_), "PaintingView: freeing its textures");
    brushTexture_.reset();
    tex_mask_.reset();
    texA_.reset();
    texB_.reset();
    texRed_.reset();
    savedTexB_.reset();
    destroyFramebuffer();
    fnd::logIfFailed(gles::Context::setCurrentContext(previous == context_ ? nullptr : previous),
                     "PaintingView: restoring the current context");
}

bool PaintingView::makeCurrent() { return gles::Context::setCurrentContext(context_).ok(); }

void PaintingView::setProjection(float pixelScale)
{
    const float w = float(texA_->contentSize().width), h = float(texA_->contentSize().height);
    glViewport(0, 0, GLsizei(w * pixelScale), GLsizei(h * pixelScale));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void PaintingView::layoutSubviews()
{
    VTPanZoomView::layoutSubviews();
    if (!makeCurrent())
        return;
    // Panning and zooming move the view without changing its drawable: its
    // framebuffers and picture stay. A new renderbuffer starts blank, so it
    // is recomposited at once.
    const float s = contentScaleFactor();
    if (viewFramebuffer_ && drawableWidth() == int(bounds().size.width * s) &&
        drawableHeight() == int(bounds().size.height * s))
        return;
    destroyFramebuffer();
    createFramebuffer();
    if (needsErase_) {
        eraseAndFit(true);
        needsErase_ = false;
    } else {
        refresh();
    }
}

bool PaintingView::createFramebuffer()
{
    const auto& f = gles::fbo();
    f.genFramebuffers(1, &g_tex_mask_FrameBuffer);
    // The mask keeps its framebuffer across layouts: strokes after a
    // relayout would otherwise draw into nothing.
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex_mask_->name(), 0);
    f.genFramebuffers(1, &viewFramebuffer_);
    f.genRenderbuffers(1, &viewRenderbuffer_);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer_);
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer_);
    auto storage = context_->renderbufferStorage(sharedAs<gles::GLView>());
    if (!storage.ok())
        fnd::log("PaintingView: no renderbuffer storage: " + storage.error().localizedDescription());
    f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, viewRenderbuffer_);
    const GLenum status = f.checkFramebufferStatus(GL_FRAMEBUFFER_OES);
    if (status != GL_FRAMEBUFFER_COMPLETE_OES) {
        char line[64];
        std::snprintf(line, sizeof line, "failed to make complete framebuffer object %x", status);
        fnd::log(line);
        return false;
    }
    return true;
}

void PaintingView::destroyFramebuffer()
{
    const auto& f = gles::fbo();
    if (viewFramebuffer_)
        f.deleteFramebuffers(1, &viewFramebuffer_);
    if (g_tex_mask_FrameBuffer)
        f.deleteFramebuffers(1, &g_tex_mask_FrameBuffer);
    if (viewRenderbuffer_)
        f.deleteRenderbuffers(1, &viewRenderbuffer_);
    if (depthRenderbuffer_)
        f.deleteRenderbuffers(1, &depthRenderbuffer_);
    viewFramebuffer_ = g_tex_mask_FrameBuffer = viewRenderbuffer_ = depthRenderbuffer_ = 0;
}

void PaintingView::renderToTexture()
{
    const auto& f = gles::fbo();
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    f.framebufferTexture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, tex_mask_->name(), 0);
    // The mask holds one texel per point, whatever the screen's scale.
    setProjection(1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, 0);
}

void PaintingView::eraseAndFit(bool fit)
{
    if (!makeCurrent())
        return;
    renderToTexture();
    refresh();
    if (fit)
        initialFitGLViewToContainer();
}

void PaintingView::BeginLinesRender()
{
    if (!makeCurrent())
        return;
    gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    setProjection(1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const bool paint = (g_tex_direction == 0) == (g_erase_mode == 0);
    if (paint)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // c := a + (1 - a) c
    else
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);  // c := c (1 - a)
    resetStampQueue();
}

void PaintingView::renderLineFromPoint(gfx::Point from, gfx::Point to)
{
    const StampLayout layout{brushRadius_ * 0.25f / scale(), brushGLPoint_, float(tex_mask_->contentSize().height)};
    queueSegment(float(from.x), float(from.y), float(to.x), float(to.y), layout, [this] { flushStamps(); });
}

void PaintingView::flushStamps()
{
    if (cur_vertex == 0 || !brushTexture_)
        return;
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, brushTexture_->name());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertexBuffer);
    glTexCoordPointer(2, GL_FLOAT, 0, coordBuffer);
    glDrawArrays(GL_TRIANGLES, 0, cur_vertex);
}

void PaintingView::EndLinesRender()
{
    if (!makeCurrent())
        return;
    gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    setProjection(1);
    // Only the texels under the stamps can change: the stamp draw, the
    // composite and the present keep to their box (plus a texel for the
    // filtering at its edge), which gives the same bytes as a whole
    // recomposite at a fraction of the cost.
    const std::optional<gfx::Rect> box = dirtyBox();
    if (box)
        scissorToMaskBox(*box, 1);
    flushStamps();
    resetStampQueue();
    composite(box);
}

std::optional<gfx::Rect> PaintingView::dirtyBox() const
{
    if (g_stamp_bounds.empty)
        return std::nullopt;
    const gfx::Size size = tex_mask_->contentSize();
    // Every stamp is the same square, so the box of their drawn texels is
    // the box of the squares drawn in by the brush's blank margins.
    const double side = 2.0 * brushGLPoint_;
    const double x0 = std::max(0.0, std::floor(g_stamp_bounds.minX + side * brushExtent_.x0) - 1);
    const double y0 = std::max(0.0, std::floor(g_stamp_bounds.minY + side * brushExtent_.y0) - 1);
    const double x1 = std::min<double>(size.width, std::ceil(g_stamp_bounds.maxX - side * (1 - brushExtent_.x1)) + 1);
    const double y1 = std::min<double>(size.height, std::ceil(g_stamp_bounds.maxY - side * (1 - brushExtent_.y1)) + 1);
    if (x1 <= x0 || y1 <= y0)
        return gfx::Rect(0, 0, 0, 0);
    return gfx::Rect(x0, y0, x1 - x0, y1 - y0);
}

void PaintingView::scissorToMaskBox(const gfx::Rect& box, float pixelScale)
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(box.origin.x * pixelScale), GLint(box.origin.y * pixelScale), GLsizei(box.size.width * pixelScale),
              GLsizei(box.size.height * pixelScale));
}

void PaintingView::refresh()
{
    BeginLinesRender();
    EndLinesRender();
}

gfx::Rect PaintingView::compositeRect() const
{
    return gfx::Rect(0, 0, texA_->contentSize().width, texA_->contentSize().height);
}

void PaintingView::composite(const std::optional<gfx::Rect>& maskBox)
{
    const auto& f = gles::fbo();
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer_);
    f.bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer_);
    setProjection(float(_deviceScaleFactor));
    const gfx::Rect rect = compositeRect();
    // Mask rows count from the picture's top, the view's GL rows from its bottom.
    std::optional<gfx::Rect> presentRect;
    if (maskBox) {
        const gfx::Rect upward(maskBox->origin.x, rect.size.height - maskBox->maxY(), maskBox->size.width,
                               maskBox->size.height);
        scissorToMaskBox(upward, float(_deviceScaleFactor));
        presentRect = *maskBox;
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);

    // Base.
    if (g_tex_direction == 0) {
        texA_->drawInRect(rect);
    } else if (showMask_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        texA_->drawInRect(rect);
        texB_->drawInRect(rect);
    } else {
        texB_->drawInRect(rect);
    }

    drawThroughMask(g_tex_direction == 0 ? texB_ : texA_, rect);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    auto presented = context_->presentRenderbuffer(presentRect);
    if (!presented.ok())
        fnd::log("PaintingView: present failed: " + presented.error().localizedDescription());
}

void PaintingView::drawThroughMask(const Texture2DRef& other, const gfx::Rect& rect)
{
    // The other image modulated by the mask's coverage, over the base:
    // shown = other * c + base * (1 - c * otherAlpha).
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    other->SetupDrawInRect(rect, 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    tex_mask_->SetupDrawInRect(rect, 1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glClientActiveTexture(unit);
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
}

void PaintingView::handleShowMask()
{
    showMask_ = !showMask_;
    if (showMask_ && texB_ != texRed_) {
        savedTexB_ = texB_;
        texB_ = texRed_;
    } else if (!showMask_ && texB_ == texRed_) {
        texB_ = savedTexB_;
        savedTexB_.reset();
    }
    refresh();
}

void PaintingView::reloadBrushWithType(int tag, float alpha)
{
    static constexpr const char* kBrushNames[] = {"brush_s.png", "brush_s_t.png", "brush_b.png", "brush_b_t.png"};
    if (!makeCurrent())
        return;
    brushTexture_.reset();
    if (tag < 600 || tag > 603) {
        fnd::log("PaintingView: no brush has the tag " + std::to_string(tag));
        return;
    }
    const char* name = kBrushNames[tag - 600];
    const auto brush = gfx::Image::named(name);
    if (!brush) {
        fnd::log(std::string("PaintingView: the brush image ") + name + " is missing");
        return;
    }
    setBrush(fadedBrush(brush, alpha));
}

gfx::BitmapContextRef PaintingView::createRGBABitmapContext(int width, int height)
{
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > gfx::maxPixelCount()) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    const size_t bytesPerRow = size_t(width) * 4;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytesPerRow * size_t(height)]());
    if (!buffer) {
        std::fputs("Memory not allocated!", stderr);
        return nullptr;
    }
    auto context =
        gfx::BitmapContext::create(std::move(buffer), width, height, bytesPerRow, gfx::AlphaInfo::PremultipliedLast);
    if (!context.ok()) {
        std::fputs("Context not created!", stderr);
        return nullptr;
    }
    return *context;
}

void PaintingView::swapBuffers()
{
    const auto previous = gles::Context::currentContext();
    if (!makeCurrent())
        return;
    gles::fbo().bindRenderbuffer(GL_RENDERBUFFER_OES, viewRenderbuffer_);
    auto presented = context_->presentRenderbuffer();
    if (!presented.ok())
        fnd::log("PaintingView: present failed: " + presented.error().localizedDescription());
    fnd::logIfFailed(gles::Context::setCurrentContext(previous), "PaintingView: restoring the current context");
}

void PaintingView::assignBrushSize(float size)
{
    if (makeCurrent())
        glPointSize(size);
}

PaintingView::BrushExtent PaintingView::nonZeroExtent(const gfx::Image& image, const Texture2D& texture)
{
    const gfx::Bitmap& bitmap = *image.bitmap();
    const auto px = bitmap.pixels(gfx::AlphaInfo::PremultipliedLast);
    const int w = bitmap.width(), h = bitmap.height();
    int c0 = w, c1 = -1, r0 = h, r1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]) {
                c0 = std::min(c0, x), c1 = std::max(c1, x);
                r0 = std::min(r0, y), r1 = std::max(r1, y);
            }
    if (c1 < 0)
        return {0, 0, 0, 0};
    // In texture texels (the picture may have been drawn smaller), widened
    // by one for the linear filter's reach.
    const double sx = texture.contentSize().width / w, sy = texture.contentSize().height / h;
    const double tw = texture.pixelsWide(), th = texture.pixelsHigh();
    return {float(std::max(0.0, c0 * sx - 1) / tw), float(std::max(0.0, r0 * sy - 1) / th),
            float(std::min(tw, (c1 + 1) * sx + 1) / tw), float(std::min(th, (r1 + 1) * sy + 1) / th)};
}

void PaintingView::setBrush(const gfx::ImageRef& image)
{
    brushTexture_ = Texture2D::create(image);
    brushExtent_ = brushTexture_ ? nonZeroExtent(*image, *brushTexture_) : BrushExtent{};
}

void PaintingView::reloadBrushWithUIImage(const gfx::ImageRef& brush)
{
    if (!makeCurrent())
        return;
    setBrush(brush);
    recalculateGLPoint();
}

void PaintingView::recalculateGLPoint() { brushGLPoint_ = 256 / scale(); }

void PaintingView::initialFitGLViewToContainer()
{
    setTransform(gfx::AffineTransform::makeScale(zoomScale_, zoomScale_));
    setCenter(ui::Point{408, 384});
    genFrame_ = frame();
    m_scale = zoomScale_;
    const float w0 = float(frame().size.width) / m_scale, h0 = float(frame().size.height) / m_scale;
    if (auto delegate = delegate_.lock(); delegate && delegate->drawPreview()) {
        const auto preview = delegate->drawPreview()->frame().size;
        m_scale_min = w0 >= h0 ? float(preview.width) / w0 : float(preview.height) / h0;
    }
    recalculateGLPoint();
}

bool PaintingView::point(gfx::Point p, gfx::Size size)
{
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}

namespace {

// Which framebuffer row an image's first row is: the top one (the view's
// picture, drawn y up), or row 0 (the mask, whose row 0 is the picture's top).
enum class FirstRow { Top, Bottom };

// The w x h pixels of the bound framebuffer at (x, y), in a buffer the image
// frees with itself.
gfx::ImageRef readBack(int x, int y, int width, int height, FirstRow first, bool invert)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> gl(row * size_t(height));
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    auto* flipped = new uint8_t[row * size_t(height)];
    for (int r = 0; r < height; ++r)
        std::memcpy(flipped + size_t(r) * row, gl.data() + size_t(first == FirstRow::Top ? height - 1 - r : r) * row,
                    row);
    if (invert) {
        // No difference blend in the graphics layer: 255 - c, opaque.
        for (size_t i = 0; i < row * size_t(height); i += 4) {
            for (int c = 0; c < 3; ++c)
                flipped[i + c] = uint8_t(255 - flipped[i + c]);
            flipped[i + 3] = 255;
        }
    }
    auto bitmap =
        gfx::Bitmap::wrap(width, height, gfx::AlphaInfo::NoneSkipLast, flipped, row, [flipped] { delete[] flipped; });
    if (!bitmap.ok()) {
        delete[] flipped;
        return nullptr;
    }
    return gfx::Image::make(*bitmap);
}

}  // namespace

gfx::ImageRef PaintingView::glToUIImage(int width, int height)
{
    return readBack(0, 0, width, height, FirstRow::Top, false);
}

gfx::ImageRef PaintingView::glToInvertedUIImage(int width, int height)
{
    return readBack(0, 0, width, height, FirstRow::Top, true);
}

gfx::ImageRef PaintingView::glToUIImage(int width, int height, gfx::Point origin)
{
    return readBack(int(origin.x), int(origin.y), width, height, FirstRow::Top, false);
}

gfx::ImageRef PaintingView::imageFromMask() { return captureMask(false); }

gfx::ImageRef PaintingView::captureMask(bool inverted)
{
    if (!makeCurrent())
        return nullptr;
    const auto& f = gles::fbo();
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, g_tex_mask_FrameBuffer);
    const gfx::Size size = bounds().size;
    // Mask row 0 is the picture's top: read in that order, the rows come upright.
    auto read = readBack(0, 0, int(size.width), int(size.height), FirstRow::Bottom, inverted);
    f.bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer_);
    // Mask texels are premultiplied white, so the alpha byte is the coverage
    // too; the stored mask is opaque grey with alpha, (c, c, c, 255).
    return withOpaqueAlpha(read);
}

void PaintingView::_dumpGLWidth(int width, int height)
{
    if (!makeCurrent())
        return;
    gles::fbo().bindFramebuffer(GL_FRAMEBUFFER_OES, viewFramebuffer_);
    const auto image = glToUIImage(width, height);
    if (!image) {
        fnd::log("PaintingView: nothing to save for a " + std::to_string(width) + " x " + std::to_string(height) +
                 " read-back");
        return;
    }
    svc::imageWriteToSavedPhotosAlbum(image, [](const fnd::Result<fnd::URL>& written) {
        if (!written.ok())
            fnd::log("PaintingView: the read-back was not saved: " + written.error().localizedDescription());
    });
}
