#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

#include "foundation/ObservationToken.h"

#include <memory>
#include <string_view>

// A dimming "Loading..." overlay: a grey veil over the whole view with a dark
// rounded box in its middle holding the text and a spinner.
class PMSDKLoadingView : public ui::View {
public:
    static constexpr std::string_view kLoadingText = "Loading...";
    static constexpr ui::Float kBoxHeight = 90;

    explicit PMSDKLoadingView(const ui::Rect& frame = ui::Rect());

    const std::shared_ptr<ui::Label>& lblLoading() const { return lblLoading_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

    // The box: seven tenths of the width, 90 high, centred in the bounds.
    ui::Rect boxFrame() const;

    void drawRect(const ui::Rect& rect) override;
    // Places the text and the spinner in the box.
    void layoutSubviews() override;

    // Follow the device's turns (until removeObservers or the view's end).
    void addObservers();
    void removeObservers() { orientationObservation_ = {}; }
    void deviceOrientationDidChange();
    // Puts the view at the application frame's origin at its present size.
    // This platform's window is upright in every orientation, so neither the
    // size nor the turn depends on it.
    void sizeToFit();
    ui::AffineTransform transformForOrientation() const { return ui::AffineTransform::identity(); }

private:
    std::shared_ptr<ui::Label> lblLoading_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    fnd::ObservationToken orientationObservation_;
};
