#pragma once

#include "GLPaintingViewController/Shared/DrawingPreviewWindow.h"
#include "GLPaintingViewController/Shared/MaskUndoHistory.h"
#include "GLPaintingViewController/Texture2D.h"
#include "GLPaintingViewController/TexturePixels.h"
#include "GLPaintingViewController/VTPanZoomView.h"

#include "gles/Context.h"

#include "uikit/ImageView.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the painting view asks of the screen that holds it: the brush outline
// and drawing preview views it moves with the finger.
class PaintingViewDelegate {
public:
    virtual ~PaintingViewDelegate() = default;
    virtual std::shared_ptr<ui::ImageView> brushOutletView() = 0;
    virtual std::shared_ptr<ui::View> drawPreviewBaseView() = 0;
    virtual std::shared_ptr<ui::ImageView> drawPreviewBrush() = 0;
    virtual std::shared_ptr<ui::ImageView> drawPreview() = 0;
};

// What the painting view tells the screen's undo controls after a stroke.
class PaintingViewController {
public:
    virtual ~PaintingViewController() = default;
    virtual void validateUndoButton() = 0;
    // Turns the redo control on or off.
    virtual void setRedoButtonEnabled(bool enabled) = 0;
};

// The painter's erase mode (0 paint, 1 erase) and the framebuffer the mask
// texture is attached to; process-wide, one painter existing at a time.
extern std::int32_t g_erase_mode;
extern GLuint g_tex_mask_FrameBuffer;

// The mask painter's drawing surface: images A and B shown through a mask
// the user paints with a soft brush. Mask texels are premultiplied white
// whose alpha is the coverage; one texel per point of the unzoomed view. The
// base image (A, or B with g_tex_direction set) shows where the mask is
// empty, the other where it is painted.
class PaintingView : public VTPanZoomView {
public:
    // The drawing area, the part of the screen left of the tools, in points.
    static constexpr float kDrawingAreaWidth = 816, kDrawingAreaHeight = 768;

    // Null (logged) when no GL context can be made current.
    static std::shared_ptr<PaintingView> create(const ui::Rect& frame, const gfx::ImageRef& imageA,
                                                const gfx::ImageRef& imageB);
    ~PaintingView() override;

    void layoutSubviews() override;
    bool createFramebuffer();
    void destroyFramebuffer();
    // Attaches the mask to its framebuffer and clears it.
    void renderToTexture();
    // Clears the mask, recomposites and presents; with `fit` also fits the view.
    void eraseAndFit(bool fit);

    // One stroke segment: Begin, any number of lines (points y up), End, which
    // draws the queued stamps into the mask, recomposites and presents.
    void BeginLinesRender();
    void renderLineFromPoint(gfx::Point from, gfx::Point to);
    void EndLinesRender();
    // Recomposites without stamps.
    void refresh();
    // Tints the painted area red instead of showing the other image, or back.
    void handleShowMask();
    void reloadBrushWithUIImage(const gfx::ImageRef& brush);
    // One of the bundled brushes (tags 600 to 603: small, small soft, big,
    // big soft) faded by `alpha`; any other tag leaves the view without a
    // brush, so strokes stamp nothing.
    void reloadBrushWithType(int tag, float alpha);
    // A cleared premultiplied-last RGBA context of width x height over a
    // buffer of its own; null, with the reason on the standard error
    // stream, for a size no buffer can be made for.
    static gfx::BitmapContextRef createRGBABitmapContext(int width, int height);
    // Replaces images A and B with the raw pictures in "originalA.data" and
    // "originalB.data" of the Library folder (laid out as A's texture), and
    // paints the other image through the mask into the base one. A file
    // that is missing or not of that layout changes nothing (logged).
    void renderOriginals();
    // Presents the view's renderbuffer with this view's context, leaving
    // whatever context was current before current again.
    void swapBuffers();
    // The GL point size, for point-sprite brushes.
    void assignBrushSize(float size);
    // Left from an older painting loop that drew on a timer: the tick only
    // records that it came, and undo is the screen's (see the undo history
    // below), so this one does nothing. Nothing calls either.
    void handleTimer() { timerTicked_ = true; }
    bool timerTicked() const { return timerTicked_; }
    void undo() {}
    // The stamp's half side follows the zoom so the brush keeps its size on screen.
    void recalculateGLPoint();
    // Scales the view to the fit zoom, centred in the 816 x 768 drawing area;
    // the least zoom shows the picture at the drawing preview's size.
    void initialFitGLViewToContainer();

    // Read-backs of the bound framebuffer, top row first, as opaque images.
    gfx::ImageRef glToUIImage(int width, int height);
    gfx::ImageRef glToInvertedUIImage(int width, int height);
    // The pixels at `origin` (framebuffer pixels, y up).
    gfx::ImageRef glToUIImage(int width, int height, gfx::Point origin);
    // Saves the view's width x height read-back to the photo album, for
    // looking at what the framebuffer holds.
    void _dumpGLWidth(int width, int height);
    // The mask upright, as an opaque image whose grey level is the coverage.
    gfx::ImageRef imageFromMask();

    static bool point(gfx::Point p, gfx::Size size);

    // One finger paints; two fingers, or the pan-and-zoom mode, pan and zoom.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    // A finger held still for 0.2 s: a dot where it is.
    void oneTouchClick();
    // Refits the view (double tap), refreshes on the next turn and restores
    // the mask 0.2 s later.
    void fitGLViewToContainer();
    // Slides the view back to its fitted place over 0.3 s; the zoom factor
    // and the mask are left as they are.
    void fitGLViewToContainerAnimated();

    // ---- mask files (raw: the texture's memory image, see TexturePixels)
    // The raw file's sides and pixel format.
    struct RawMaskFormat {
        int width = 0, height = 0, format = 0;
    };
    // Writes the image's raw pixels (converted as textures are) to the path,
    // atomically, replacing any file.
    static fnd::Result<RawMaskFormat> saveOriginalImage(const gfx::ImageRef& image, const std::string& path);
    // The same for a mask, written only when its raw pixels are exactly what
    // the loader takes for a picture of `pictureSize`: four-byte pixels of
    // the sides rawMaskSides gives. Anything else would be refused at the
    // next opening, the painted mask lost, so it is refused here instead and
    // the file at the path is left as it was.
    static fnd::Result<RawMaskFormat> saveRawMask(const gfx::ImageRef& mask, const std::string& path,
                                                  gfx::Size pictureSize);
    // Two such masks, `mask` for a picture of `pictureSize` and `companion`
    // for the picture turned (the sides exchanged): neither file is written
    // unless both masks would be stored.
    static fnd::Result<RawMaskFormat> saveRawMaskPair(const gfx::ImageRef& mask, const std::string& path,
                                                      const gfx::ImageRef& companion, const std::string& companionPath,
                                                      gfx::Size pictureSize);
    // The raw pixels without writing them.
    static fnd::Result<TexturePixels> bytesFromImage(const gfx::ImageRef& image);
    // Stores the mask: its JPEG copy at path + ".x", the raw mask in the
    // folder of the picture's orientation and a stretched copy of the other
    // orientation beside it, "recent.msk" when a step holds a painted mask,
    // then the dimension keys. Every file is written atomically.
    fnd::Result<void> saveMaskToPath(const std::string& path);
    // Replace the mask with a stored one (the orientation's folder for the
    // user mask). A file that is not exactly a raw mask of this picture
    // leaves the mask empty, and answers false.
    bool loadMaskTextureFromPath(const std::string& path);
    bool loadMaskFromUndoWithPath(const std::string& path);
    bool loadRecentMask();
    void saveMaskDefaults();
    void loadMaskDefaults();
    // The length of a raw mask file of this picture.
    uint64_t rawMaskFileLength() const;
    // The mask upright as an opaque grey image of the picture's size (its
    // coverage inverted for `inverted`); the view's framebuffer is bound again.
    gfx::ImageRef captureMask(bool inverted);

    // ---- undo steps
    // The mask as a new step of the action ("mask:" or "invert:", the latter
    // stored inverted), after the redo steps are dropped; false (logged)
    // when its file cannot be written, and no step is recorded.
    bool saveMaskToUndoWithAction(std::string_view action);
    // A "mask:" step with the reverse flag as it stands, redo steps kept.
    bool saveMaskToUndo();
    bool undoStackHasMask() const { return history_.hasMaskStep(); }
    bool isUndoEnabled() const { return history_.isUndoEnabled(); }
    void doUndo();
    void doRedo();
    // Shows step i (its reverse flag and mask); the index stays.
    void loadUndoStepAtIndex(int i);
    void removeUndoStepAtIndex(int i);
    // Shows the step in force, or an empty mask when none is.
    void _restoreMask();
    std::string _validUndoMaskPath() const { return history_.nextStepPath(); }
    int _indexForUndo() const { return history_.indexForUndo(); }
    int _indexForRedo() const { return history_.indexForRedo(); }
    // Deletes the newest step file by the folder's count and answers the path of the one before.
    std::string _pathForActualUndoMask();
    MaskUndoHistory& history() { return history_; }
    const std::vector<MaskUndoStep>& undoActions() const { return history_.steps(); }
    int currentUndoIndex() const { return history_.currentIndex(); }
    void setCurrentUndoIndex(int index) { history_.setCurrentIndex(index); }
    bool isUndoing() const { return isUndoing_; }
    int mWidth() const { return mWidth_; }
    int mHeight() const { return mHeight_; }
    int mFormat() const { return mFormat_; }
    gfx::Size mSize() const { return mSize_; }
    bool isLandscapeDrawing() const { return isLandscapeDrawing_; }

    // The brush outline and the drawing preview, shown while a finger paints
    // when the options ask for them (points in the superview's coordinates
    // unless said otherwise).
    void updateBrushOutletWithPoint(gfx::Point p);
    // Moves the preview panel to the other top corner when the finger comes under it.
    void checkDrawingPreviewPositionAfterTouchAtPoint(gfx::Point p);
    // `q` in this view's own coordinates.
    void updateDrawingPreviewFromPoint(gfx::Point q);
    // `c` in the preview's coordinates.
    void updateBrushPositionInDrawingPreviewWithPoint(gfx::Point c);
    bool isPreviewMovedRight() const { return isPreviewMovedRight_; }
    // Hides the outline, the panel and the marker.
    void hideDrawingAids();

    float brushRadius() const { return brushRadius_; }
    void setBrushRadius(float radius) { brushRadius_ = radius; }
    bool showMask() const { return showMask_; }
    const Texture2DRef& texA() const { return texA_; }
    const Texture2DRef& texB() const { return texB_; }
    const Texture2DRef& tex_mask() const { return tex_mask_; }
    gfx::Size aSize() const { return aSize_; }
    float zoomScale() const { return zoomScale_; }
    float brushGLPoint() const { return brushGLPoint_; }
    int deviceScaleFactor() const { return _deviceScaleFactor; }
    const gles::ContextRef& context() const { return context_; }
    GLuint viewFramebuffer() const { return viewFramebuffer_; }

    void setDelegate(std::weak_ptr<PaintingViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setController(std::weak_ptr<PaintingViewController> controller) { controller_ = std::move(controller); }

private:
    explicit PaintingView(const ui::Rect& frame);
    bool setUp(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB);
    bool makeCurrent();
    // Projection in the picture's points over a viewport of `pixelScale` pixels per point.
    void setProjection(float pixelScale);
    void flushStamps();
    // The fitted transform and frame.
    void placeAtFit();
    // y measured upward from the bottom of the bounds.
    gfx::Point flipped(gfx::Point p) const;
    // The outline and preview follow a touch inside the drawing area; any
    // other touch hides them.
    void followWithDrawingAids(const ui::Touch& touch);
    void strokeSegment(gfx::Point from, gfx::Point to);
    // The composite of the whole picture, or of the box of mask texels only.
    void composite(const std::optional<gfx::Rect>& maskBox = std::nullopt);
    // The part of the brush texture that is not blank, as fractions of its
    // sides (s and t); a blank brush has none.
    struct BrushExtent {
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    };
    static BrushExtent nonZeroExtent(const gfx::Image& image, const Texture2D& texture);
    // The brush texture from the image, with its extent.
    void setBrush(const gfx::ImageRef& image);
    // The box of mask texels the queued stamps touch (null when none were queued).
    std::optional<gfx::Rect> dirtyBox() const;
    // Scissors to a box of mask units (y up) at `pixelScale` pixels per unit.
    void scissorToMaskBox(const gfx::Rect& box, float pixelScale);
    gfx::Rect compositeRect() const;
    // Draws `other` over the rectangle modulated by the mask's coverage,
    // blended over what is there: shown = other * c + below * (1 - c * otherAlpha).
    // Leaves both texture units reset.
    void drawThroughMask(const Texture2DRef& other, const gfx::Rect& rect);
    // The window's pixels (framebuffer pixels, y up) drawn over a picture of
    // previewSize at `at` (y down); what lies outside the framebuffer shows
    // the screen's background.
    gfx::ImageRef previewPicture(const PixelBox& window, gfx::Size previewSize, gfx::Point at);
    // The picture as premultiplied-last pixels of alpha 255: the raw
    // writer then keeps the four-byte format.
    static gfx::ImageRef withOpaqueAlpha(const gfx::ImageRef& image);
    // Writes the image raw and records its dimensions as the mask's.
    fnd::Result<RawMaskFormat> writeRawMask(const gfx::ImageRef& image, const std::string& path);
    // Records a written raw mask's dimensions as the mask's.
    void rememberMaskFormat(const RawMaskFormat& written, gfx::Size imageSize);
    // The mask's raw pixels when they are what saveRawMask stores, else the
    // error naming `path` and both sizes.
    static fnd::Result<TexturePixels> rawMaskPixels(const gfx::ImageRef& mask, const std::string& path,
                                                    gfx::Size pictureSize);
    // Loads a raw mask file as the mask; false leaves the mask empty.
    bool loadMaskFile(const std::string& path);
    // Shows step i's mask with its reverse flag.
    void showStep(int i);

    gles::ContextRef context_;
    GLuint viewFramebuffer_ = 0, viewRenderbuffer_ = 0, depthRenderbuffer_ = 0;
    Texture2DRef brushTexture_;
    BrushExtent brushExtent_;
    Texture2DRef tex_mask_, texA_, texB_, texRed_, savedTexB_;
    gfx::Size aSize_, bSize_;
    float zoomScale_ = 1;
    float resolutionToFit_ = 800;
    ui::Rect genFrame_;
    bool isLandscapeDrawing_ = false;
    bool showMask_ = false;
    bool needsErase_ = true;
    float brushGLPoint_ = 256;
    float brushRadius_ = 20;
    int _deviceScaleFactor = 1;
    bool timerTicked_ = false;
    bool isPreviewMovedRight_ = false;
    gfx::Point location_, previousLocation_;  // y up
    bool firstTouch_ = false;
    bool somethingChanged_ = false;
    MaskUndoHistory history_;
    bool isUndoing_ = false;
    int mWidth_ = 0, mHeight_ = 0, mFormat_ = 0;
    gfx::Size mSize_;
    std::weak_ptr<PaintingViewDelegate> delegate_;
    std::weak_ptr<PaintingViewController> controller_;
};
