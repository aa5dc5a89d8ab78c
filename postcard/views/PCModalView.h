#pragma once

#include "uikit/View.h"

#include <functional>
#include <memory>

// The full-screen view that carries one framed card: a dimmed background and
// the 540 x 620 card, which shows the client's logo side until it turns over
// to its content (the presented controller's view).
class PCModalView : public ui::View {
public:
    using Completion = std::function<void()>;

    static std::shared_ptr<PCModalView> initWithFrame(const ui::Rect& frame, ui::ViewRef presentingView);

    // Turns the view with the interface, keeping it over its window, and puts
    // the card at the orientation's resting top.
    void updateForOrientation(ui::InterfaceOrientation orientation);
    // A card over another card leaves the background clear.
    void setBackgroundClear(bool clear);

    // Slides the card up into `target` over the darkening background. With
    // flip the card comes up showing the logo and turns over to the content
    // 0.2 s in; the completion runs once the content shows.
    void presentInView(ui::View& target, bool flip, Completion completion);
    void presentInView(ui::View& target, Completion completion) { presentInView(target, true, std::move(completion)); }
    // Slides the card out below the view, tilting it, while the background
    // fades; with flip the card first turns back to the logo and the slide
    // starts 0.2 s later. The completion runs when the turn (or, without
    // flip, the slide) ends; the view then leaves its superview.
    void dismissWithCompletion(Completion completion, bool flip);
    void dismissWithCompletion(Completion completion) { dismissWithCompletion(std::move(completion), true); }

    // The parts, for the manager and the tests.
    ui::View& backgroundView() const { return *background_; }
    ui::View& containerView() const { return *container_; }
    ui::View& backView() const { return *back_; }
    const ui::ViewRef& presentingView() const { return presentingView_; }

    static constexpr ui::Size kCardSize{540, 620};
    static constexpr ui::Float kPortraitCardTop = 190;
    static constexpr ui::Float kLandscapeCardTop = 63;
    static constexpr float kBackgroundAlpha = 0.7f;
    static constexpr double kFlipPresentDuration = 0.5;
    static constexpr double kPlainPresentDuration = 0.3;
    static constexpr double kFlipInDelay = 0.2;
    static constexpr double kFlipInDuration = 0.3;
    static constexpr double kDismissDuration = 0.4;
    static constexpr double kFlipBackDuration = 0.4;
    static constexpr double kSlideOutDelayAfterFlip = 0.2;
    static constexpr ui::Float kDismissTilt = 0.1f;
    static constexpr const char* kLogoImage = "Postcard.framework/Resources/logo_inset.png";

    PCModalView(const ui::Rect& frame, ui::ViewRef presentingView);
    ~PCModalView() override;

private:
    void setCardTop(ui::Float top);
    void showContent();
    void turnToContent(Completion completion);

    std::shared_ptr<ui::View> background_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::View> back_;
    ui::ViewRef presentingView_;
    // Set while the turn to the content waits for its moment; a dismissal
    // that comes first clears it and the turn never happens.
    bool flipInPending_ = false;
};
