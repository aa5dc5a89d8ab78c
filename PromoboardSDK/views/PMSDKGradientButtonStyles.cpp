// The preset looks of PMSDKGradientButton, as data: each sets both
// gradients (colours with their locations, RGB and opaque), the painted
// corner radius and the title colours; some also round, border and shadow
// the layer.
#include "PromoboardSDK/views/PMSDKDraw.h"
#include "PromoboardSDK/views/PMSDKGradientButton.h"

#include <array>
#include <optional>
#include <vector>

namespace {

struct ButtonGradientStop {
    ui::Color color;
    ui::Float location;
};
using ButtonStops = std::vector<ButtonGradientStop>;

struct ButtonLayerLook {
    ui::Float cornerRadius;
    ui::Color borderColor;
    ui::Float borderWidth;
    bool masksToBounds;
    std::optional<ui::Size> shadowOffset;  // a black shadow at that offset
};

struct ButtonTitleLook {
    ui::Color normal;
    std::optional<ui::Color> highlighted;
    std::optional<ui::Color> shadow;
    std::optional<ui::Size> labelShadowOffset;
};

struct ButtonStyleRow {
    PMSDKGradientButtonStyle style;
    ButtonStops normal;
    ButtonStops pressed;
    ui::Float cornerRadius;
    std::optional<ButtonLayerLook> layer;  // none: the layer is left as it is
    ButtonTitleLook title;
};

ui::Color opaqueRGB(float r, float g, float b) { return ui::Color::rgba(r, g, b, 1); }
ui::Color opaqueGrey(float g) { return ui::Color::gray(g, 1); }

const ui::Color kWhite = ui::Color::white();
const ui::Color kBlack = ui::Color::black();
const ui::Color kDarkGrey = opaqueGrey(1.0f / 3);

const ButtonStops kClosePressed{
    {opaqueGrey(0.199f), 0}, {opaqueGrey(0.04f), 1}, {opaqueGrey(0.074f), 0.548f}, {opaqueGrey(0.112f), 0.462f}};
const ButtonStops kWhiteNormal{
    {opaqueGrey(0.864f), 0}, {opaqueGrey(0.995f), 1}, {opaqueRGB(0.956f, 0.956f, 0.955f), 0.601f}};
const ButtonStops kBlackNormal{
    {opaqueGrey(0.154f), 0}, {opaqueGrey(0.307f), 1}, {opaqueGrey(0.166f), 0.548f}, {opaqueGrey(0.118f), 0.462f}};
const ButtonStops kActionSheetPressed{
    {opaqueRGB(0.033f, 0.251f, 0.673f), 0},      {opaqueRGB(0.66f, 0.701f, 0.88f), 1},
    {opaqueRGB(0.222f, 0.308f, 0.709f), 0.957f}, {opaqueRGB(0.145f, 0.231f, 0.683f), 0.574f},
    {opaqueRGB(0, 0.124f, 0.621f), 0.541f},      {opaqueRGB(0.011f, 0.181f, 0.647f), 0.185f},
    {opaqueRGB(0.311f, 0.383f, 0.748f), 0.812f}};

const ButtonLayerLook kBlackBorderedLayer{6, kBlack, 1, false, ui::Size{0, -1}};
const ButtonLayerLook kFooterLayer{4.5f, opaqueGrey(0.13f), 1, true, std::nullopt};
const ButtonTitleLook kWhiteTitle{kWhite, std::nullopt, std::nullopt, std::nullopt};
const ButtonTitleLook kFooterTitle{kWhite, std::nullopt, opaqueGrey(0.266f), ui::Size{0, -0.7f}};

const std::vector<ButtonStyleRow>& buttonStyleRows()
{
    static const std::vector<ButtonStyleRow> rows{
        {PMSDKGradientButtonStyle::CloseButton,
         {{opaqueRGB(0.486f, 0.501f, 0.51f), 1}, {opaqueRGB(0.208f, 0.227f, 0.227f), 0}},
         kClosePressed,
         6,
         kBlackBorderedLayer,
         kWhiteTitle},
        {PMSDKGradientButtonStyle::FooterNewFeedback,
         {{opaqueRGB(0.9411f, 0.3176f, 0), 1}, {opaqueRGB(0.6627f, 0.196f, 0), 0}},
         kClosePressed,
         6,
         kBlackBorderedLayer,
         kWhiteTitle},
        {PMSDKGradientButtonStyle::White,
         kWhiteNormal,
         {{opaqueRGB(0.692f, 0.692f, 0.691f), 0}, {opaqueGrey(0.995f), 1}, {opaqueGrey(0.83f), 0.601f}},
         9,
         std::nullopt,
         {kBlack, kDarkGrey, std::nullopt, std::nullopt}},
        {PMSDKGradientButtonStyle::Footer,
         {{opaqueGrey(0.2f), 1},
          {opaqueGrey(0.392f), 0.9f},
          {opaqueGrey(0.392f), 0.49f},
          {opaqueGrey(0.459f), 0.5f},
          {opaqueGrey(0.459f), 0}},
         kClosePressed,
         4.5f,
         kFooterLayer,
         kFooterTitle},
        {PMSDKGradientButtonStyle::FooterOrange,
         {{opaqueGrey(0.2f), 1},
          {opaqueRGB(1, 0.36f, 0), 0.9f},
          {opaqueRGB(0.976f, 0.2f, 0), 0.49f},
          {opaqueRGB(1, 0.3f, 0), 0.5f},
          {opaqueRGB(0.976f, 0.2f, 0), 0}},
         kClosePressed,
         4.5f,
         kFooterLayer,
         kFooterTitle},
        {PMSDKGradientButtonStyle::FooterBackup,
         {{opaqueGrey(0.364f), 1}, {opaqueGrey(0.459f), 0.548f}, {opaqueGrey(0.392f), 0.462f}, {opaqueGrey(0.459f), 0}},
         kClosePressed,
         4.5f,
         ButtonLayerLook{4.5f, opaqueGrey(0.082f), 1, true, std::nullopt},
         {kWhite, std::nullopt, kDarkGrey, ui::Size{0, -1}}},
        {PMSDKGradientButtonStyle::Alert,
         {{opaqueRGB(0.283f, 0.32f, 0.414f), 0},
          {opaqueRGB(0.82f, 0.834f, 0.87f), 1},
          {opaqueRGB(0.186f, 0.223f, 0.326f), 0.483f}},
         {{kBlack, 0},
          {opaqueRGB(0.656f, 0.683f, 0.713f), 1},
          {opaqueRGB(0.137f, 0.155f, 0.208f), 0.51f},
          {opaqueRGB(0.237f, 0.257f, 0.305f), 0.654f}},
         7,
         std::nullopt,
         {kWhite, kWhite, std::nullopt, std::nullopt}},
        {PMSDKGradientButtonStyle::RedDelete,
         {{opaqueRGB(0.667f, 0.15f, 0.152f), 0},
          {opaqueRGB(0.841f, 0.566f, 0.566f), 1},
          {opaqueRGB(0.75f, 0.341f, 0.345f), 0.582f},
          {opaqueRGB(0.592f, 0, 0), 0.418f},
          {opaqueRGB(0.592f, 0, 0), 0.346f}},
         {{opaqueRGB(0.467f, 0.009f, 0.005f), 0},
          {opaqueRGB(0.754f, 0.562f, 0.562f), 1},
          {opaqueRGB(0.543f, 0.212f, 0.212f), 0.715f},
          {opaqueRGB(0.5f, 0.153f, 0.152f), 0.513f},
          {opaqueRGB(0.388f, 0.004f, 0), 0.445f}},
         9,
         std::nullopt,
         kWhiteTitle},
        {PMSDKGradientButtonStyle::GreenConfirm,
         {{opaqueRGB(0.15f, 0.667f, 0.152f), 0},
          {opaqueRGB(0.566f, 0.841f, 0.566f), 1},
          {opaqueRGB(0.341f, 0.75f, 0.345f), 0.582f},
          {opaqueRGB(0, 0.592f, 0), 0.418f},
          {opaqueRGB(0, 0.592f, 0), 0.346f}},
         {{opaqueRGB(0.009f, 0.467f, 0.005f), 0},
          {opaqueRGB(0.562f, 0.754f, 0.562f), 1},
          {opaqueRGB(0.212f, 0.543f, 0.212f), 0.715f},
          {opaqueRGB(0.153f, 0.5f, 0.152f), 0.513f},
          {opaqueRGB(0.004f, 0.388f, 0), 0.445f}},
         9,
         std::nullopt,
         kWhiteTitle},
        {PMSDKGradientButtonStyle::Black, kBlackNormal, kClosePressed, 9, std::nullopt, kWhiteTitle},
        {PMSDKGradientButtonStyle::WhiteActionSheet,
         kWhiteNormal,
         kActionSheetPressed,
         9,
         std::nullopt,
         {kBlack, kWhite, std::nullopt, std::nullopt}},
        {PMSDKGradientButtonStyle::BlackActionSheet,
         kBlackNormal,
         kActionSheetPressed,
         9,
         std::nullopt,
         {kWhite, kWhite, std::nullopt, std::nullopt}},
        {PMSDKGradientButtonStyle::SimpleOrange,
         {{opaqueRGB(0.935f, 0.403f, 0.02f), 0}, {opaqueRGB(0.97f, 0.582f, 0), 1}},
         {{opaqueRGB(0.914f, 0.309f, 0), 0},
          {opaqueRGB(0.935f, 0.4f, 0), 1},
          {opaqueRGB(0.946f, 0.441f, 0.01f), 0.498f}},
         9,
         std::nullopt,
         kWhiteTitle},
    };
    return rows;
}

void splitButtonStops(const ButtonStops& stops, std::vector<ui::Color>& colors, std::vector<ui::Float>& locations)
{
    colors.clear();
    locations.clear();
    for (const ButtonGradientStop& stop : stops) {
        colors.push_back(stop.color);
        locations.push_back(stop.location);
    }
}

}  // namespace

void PMSDKGradientButton::useStyle(PMSDKGradientButtonStyle style)
{
    for (const ButtonStyleRow& row : buttonStyleRows()) {
        if (row.style != style)
            continue;
        splitButtonStops(row.normal, normalGradientColors_, normalGradientLocations_);
        splitButtonStops(row.pressed, highlightGradientColors_, highlightGradientLocations_);
        cornerRadius_ = row.cornerRadius;
        if (row.layer) {
            ui::Layer& look = layer();
            look.setCornerRadius(row.layer->cornerRadius);
            look.setBorderColor(row.layer->borderColor);
            look.setBorderWidth(row.layer->borderWidth);
            if (row.layer->masksToBounds)
                look.setMasksToBounds(true);
            if (row.layer->shadowOffset) {
                look.setShadowColor(kBlack);
                look.setShadowOffset(*row.layer->shadowOffset);
            }
        }
        setTitleColor(row.title.normal, ui::ControlStateNormal);
        if (row.title.highlighted)
            setTitleColor(*row.title.highlighted, ui::ControlStateHighlighted);
        if (row.title.shadow)
            titleLabel()->setShadowColor(*row.title.shadow);
        if (row.title.labelShadowOffset)
            titleLabel()->setShadowOffset(*row.title.labelShadowOffset);
        return;
    }
}

void PMSDKGradientButton::useCustomStyle(const fnd::Value& colors, std::optional<std::vector<ui::Float>> locations)
{
    normalGradientColors_ = PMSDKDraw::getCGColorArrayFromUIColors(colors);
    normalGradientLocations_ = locations ? std::move(*locations) : std::vector<ui::Float>{1, 0};
    highlightGradientColors_.clear();
    highlightGradientLocations_.clear();
    cornerRadius_ = 4.5f;
    layer().setCornerRadius(4.5f);
    layer().setBorderWidth(1);
    layer().setMasksToBounds(true);
}
