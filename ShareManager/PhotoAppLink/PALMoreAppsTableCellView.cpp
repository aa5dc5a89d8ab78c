#include "ShareManager/PhotoAppLink/PALMoreAppsTableCellView.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include "foundation/Bundle.h"

#include <cmath>

namespace {

// The y direction of the drawing's shadows (down).
constexpr ui::Float kShadowSign = 1;
constexpr ui::Float kDescriptionHeight = 30;
constexpr ui::Float kOneLineLimit = 22;
const ui::Rect kIconFrame(10, 15, 57, 57);

}  // namespace

PALMoreAppsTableCellView::PALMoreAppsTableCellView(const ui::Rect& frame) : ui::View(frame)
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
}

void PALMoreAppsTableCellView::setAppInfo(PALAppInfoRef appInfo)
{
    appInfo_ = std::move(appInfo);
    setNeedsDisplay();
}

std::string PALMoreAppsTableCellView::abilitiesText(const PALAppInfo& app)
{
    if (app.canSend() && app.canReceive())
        return fnd::localizedString("can send and receive images");
    if (app.canReceive())
        return fnd::localizedString("can receive images");
    return fnd::localizedString("can send images");
}

ui::Float PALMoreAppsTableCellView::descriptionTop(const std::string& description, ui::Float width)
{
    const ui::Float w = std::floor(width - kTextLeft - 70);
    const ui::Size measured = gfx::sizeWithFont(description, ui::Font::systemFont(13), ui::Size{w, kDescriptionHeight},
                                                gfx::LineBreakMode::WordWrap);
    return measured.height < kOneLineLimit ? kOneLineDescriptionTop : kTwoLineDescriptionTop;
}

void PALMoreAppsTableCellView::drawRect(const ui::Rect& /*rect*/)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx || !appInfo_)
        return;
    const ui::Float width = bounds().width();
    ctx->saveGState();
    // The icon's soft shadow: a dark plate under it, a little down and right.
    ctx->setFillColor(ui::Color::gray(0, 0.3f));
    ctx->fillRect(ui::Rect(kIconFrame.origin.x + 1, kIconFrame.origin.y + 3 * kShadowSign, kIconFrame.width(),
                           kIconFrame.height()));
    if (auto icon = appInfo_->thumbnail())
        icon->drawInContext(*ctx, kIconFrame);
    // The name engraved: a white copy one point down, then the name.
    const ui::Font nameFont = ui::Font::boldSystemFont(16);
    const ui::Float nameWidth = width - 10 - kTextLeft;
    ctx->setFillColor(ui::Color::white());
    gfx::drawText(*ctx, appInfo_->name(), ui::Point{kTextLeft, 10 + kShadowSign}, nameWidth, nameFont,
                  gfx::LineBreakMode::TailTruncation);
    ctx->setFillColor(ui::Color::rgba(0.2f, 0.2f, 0.3f, 1));
    gfx::drawText(*ctx, appInfo_->name(), ui::Point{kTextLeft, 10}, nameWidth, nameFont,
                  gfx::LineBreakMode::TailTruncation);
    ctx->restoreGState();

    const ui::Font small = ui::Font::systemFont(13);
    ctx->setFillColor(ui::Color::rgba(0.4f, 0.4f, 0.5f, 1));
    gfx::drawText(*ctx, abilitiesText(*appInfo_), ui::Point{kTextLeft, 64}, small);

    const std::string& description = appInfo_->appDescription();
    if (description.empty())
        return;
    const ui::Float w = std::floor(width - kTextLeft - 70);
    ctx->setFillColor(ui::Color::gray(0.2f));
    gfx::drawText(*ctx, description, ui::Rect(kTextLeft, descriptionTop(description, width), w, kDescriptionHeight),
                  small, gfx::LineBreakMode::WordWrap);
}
