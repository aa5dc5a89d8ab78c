#pragma once

#include "uikit/Button.h"
#include "uikit/ImageView.h"

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"

#include "graphics/BitmapContext.h"
#include "graphics/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The preset looks of PMSDKGradientButton (their data is in
// PMSDKGradientButtonStyles.cpp).
enum class PMSDKGradientButtonStyle {
    CloseButton,
    FooterNewFeedback,
    White,
    Footer,
    FooterOrange,
    FooterBackup,
    Alert,
    RedDelete,
    GreenConfirm,
    Black,
    WhiteActionSheet,
    BlackActionSheet,
    SimpleOrange,
};

// A button that paints its own rounded, stroked body filled with one
// gradient while normal and another while pressed. A preset style or
// useCustomStyle sets the colours; a button made with a frame has none, and
// no outline, until then.
//
// Each gradient is made from its colours and locations when first painted and
// kept: later changes of the colours or locations do not show (callers set a
// style before the first paint). Location 0 lies at the bottom edge, 1 at the top.
class PMSDKGradientButton : public ui::Button, public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "PMSDKGradientButton";
    static constexpr std::string_view kNormalGradientColorsKey = "normalGradientColors";
    static constexpr std::string_view kNormalGradientLocationsKey = "normalGradientLocations";
    static constexpr std::string_view kHighlightGradientColorsKey = "highlightGradientColors";
    static constexpr std::string_view kHighlightGradientLocationsKey = "highlightGradientLocations";
    // The position of setIconWithImage that keeps the icon left of the title.
    static constexpr int64_t kIconLeftOfTitle = 1;
    // How long after a touch ends the settled look is painted again.
    static constexpr double kHesitateDelay = 0.1;

    explicit PMSDKGradientButton(const ui::Rect& frame = ui::Rect());

    // ---- archiving: the four gradient arrays
    static std::shared_ptr<PMSDKGradientButton> initWithCoder(fnd::KeyedUnarchiver& coder);
    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;

    // ---- fields (the setters store only)
    const std::vector<ui::Color>& normalGradientColors() const { return normalGradientColors_; }
    void setNormalGradientColors(std::vector<ui::Color> colors) { normalGradientColors_ = std::move(colors); }
    const std::vector<ui::Float>& normalGradientLocations() const { return normalGradientLocations_; }
    void setNormalGradientLocations(std::vector<ui::Float> l) { normalGradientLocations_ = std::move(l); }
    const std::vector<ui::Color>& highlightGradientColors() const { return highlightGradientColors_; }
    void setHighlightGradientColors(std::vector<ui::Color> colors) { highlightGradientColors_ = std::move(colors); }
    const std::vector<ui::Float>& highlightGradientLocations() const { return highlightGradientLocations_; }
    void setHighlightGradientLocations(std::vector<ui::Float> l) { highlightGradientLocations_ = std::move(l); }
    ui::Float cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(ui::Float radius) { cornerRadius_ = radius; }
    ui::Float strokeWeight() const { return strokeWeight_; }
    void setStrokeWeight(ui::Float weight) { strokeWeight_ = weight; }
    // No colour: no outline.
    const std::optional<ui::Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<ui::Color> color) { strokeColor_ = color; }
    int64_t iconPosition() const { return iconPosition_; }
    void setIconPosition(int64_t position) { iconPosition_ = position; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    void setIcon(std::shared_ptr<ui::ImageView> icon) { icon_ = std::move(icon); }

    // The gradients, made on first use and kept; null while there are no colours.
    const gfx::Gradient* normalGradient();
    const gfx::Gradient* highlightGradient();

    // Shows the image (at scale 2) beside the title: left of it at
    // kIconLeftOfTitle, right of it at any other position.
    void setIconWithImage(const gfx::ImageRef& image, int64_t position);

    // ---- preset looks
    void useStyle(PMSDKGradientButtonStyle style);
    void useCloseButtonStyle() { useStyle(PMSDKGradientButtonStyle::CloseButton); }
    void useFooterStyleNewFeedback() { useStyle(PMSDKGradientButtonStyle::FooterNewFeedback); }
    void useWhiteStyle() { useStyle(PMSDKGradientButtonStyle::White); }
    void useFooterStyle() { useStyle(PMSDKGradientButtonStyle::Footer); }
    void useFooterStyleORANGE() { useStyle(PMSDKGradientButtonStyle::FooterOrange); }
    void useFooterStyleBKUP() { useStyle(PMSDKGradientButtonStyle::FooterBackup); }
    void useAlertStyle() { useStyle(PMSDKGradientButtonStyle::Alert); }
    void useRedDeleteStyle() { useStyle(PMSDKGradientButtonStyle::RedDelete); }
    void useGreenConfirmStyle() { useStyle(PMSDKGradientButtonStyle::GreenConfirm); }
    void useBlackStyle() { useStyle(PMSDKGradientButtonStyle::Black); }
    void useWhiteActionSheetStyle() { useStyle(PMSDKGradientButtonStyle::WhiteActionSheet); }
    void useBlackActionSheetStyle() { useStyle(PMSDKGradientButtonStyle::BlackActionSheet); }
    void useSimpleOrangeStyle() { useStyle(PMSDKGradientButtonStyle::SimpleOrange); }
    // The host's colours (see PMSDKDraw) at the given locations, by default
    // 1 then 0; no pressed gradient, so the pressed button shows no fill.
    void useCustomStyle(const fnd::Value& colors, std::optional<std::vector<ui::Float>> locations = std::nullopt);

    // The outline's width for a stroke weight on a button `width` points
    // wide: at least one device step when there is any, whole steps
    // otherwise (0 paints no outline).
    static ui::Float paintedStrokeWidth(ui::Float strokeWeight, ui::Float width);

    void drawRect(const ui::Rect& rect) override;
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    // Paints the button again, once a touch has settled.
    void hesitateUpdate() { setNeedsDisplay(); }

private:
    void scheduleHesitateUpdate();

    std::vector<ui::Color> normalGradientColors_;
    std::vector<ui::Float> normalGradientLocations_;
    std::vector<ui::Color> highlightGradientColors_;
    std::vector<ui::Float> highlightGradientLocations_;
    ui::Float cornerRadius_ = 0;
    ui::Float strokeWeight_ = 0;
    std::optional<ui::Color> strokeColor_;
    int64_t iconPosition_ = 0;
    bool hasIcon_ = false;  // set by setIconWithImage
    std::optional<gfx::Gradient> normalGradient_;
    std::optional<gfx::Gradient> highlightGradient_;
    std::shared_ptr<ui::ImageView> icon_;
};
