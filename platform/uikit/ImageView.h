#pragma once

#include "uikit/View.h"

#include "graphics/Image.h"

#include <vector>

namespace ui {

// Shows an image as its content mode places it (through its layer's
// contents), or plays a sequence of images on the run loop's clock.
class ImageView : public View {
public:
    explicit ImageView(gfx::ImageRef image = nullptr);
    explicit ImageView(const Rect& frame);
    ~ImageView() override;

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image);
    const gfx::ImageRef& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(gfx::ImageRef image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

    const std::vector<gfx::ImageRef>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<gfx::ImageRef> images);
    // Seconds for one pass; 0 means 1/30 s per image.
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds);
    // Passes to play; 0 repeats until stopped.
    int animationRepeatCount() const { return animationRepeatCount_; }
    void setAnimationRepeatCount(int count) { animationRepeatCount_ = count < 0 ? 0 : count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;

private:
    void showCurrent();
    void tick();
    void scheduleTick(double delaySeconds);
    double frameDuration() const;

    gfx::ImageRef image_;
    gfx::ImageRef highlightedImage_;
    bool highlighted_ = false;
    std::vector<gfx::ImageRef> animationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
    gfx::ImageRef frame_;
};

}  // namespace ui
