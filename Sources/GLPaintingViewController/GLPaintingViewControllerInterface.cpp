#include "GLPaintingViewController/GLPaintingViewControllerInterface.h"

#include "GLPaintingViewController/GLPaintingViewController.h"

#include "uikit/DrawnView.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Log.h"

namespace {

using namespace painter_layout;
using Controller = GLPaintingViewController;
using Action = void (Controller::*)(ui::Control*);

constexpr const char* kBackgroundPattern = "MainBackground.png";
constexpr ui::Float kIconSide = 56;
const ui::Color kKeyColour = ui::Color::gray(0.22f);

// Adds the views of the tool column to `column`, each calling its action.
class ColumnBuilder {
public:
    ColumnBuilder(Controller& controller, ui::View& column) : controller_(controller), column_(column) {}

    std::shared_ptr<ui::Button> icon(ui::Float x, ui::Float y, std::string_view image, const std::string& label,
                                     Action action)
    {
        auto button = ui::makeImageButton(ui::Rect(x, y, kIconSide, kIconSide), image);
        return wire(button, label, action);
    }
    std::shared_ptr<ui::Button> key(const ui::Rect& frame, const std::string& title, Action action)
    {
        auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(15), ui::Color::white());
        button->setBackgroundColor(kKeyColour);
        button->layer().setCornerRadius(8);
        button->setTitleColor(ui::Color::gray(0.5f), ui::ControlStateDisabled);
        return wire(button, title, action);
    }

private:
    std::shared_ptr<ui::Button> wire(const std::shared_ptr<ui::Button>& button, const std::string& label, Action action)
    {
        button->setAccessibilityLabel(label);
        button->addTarget(&controller_, action, ui::ControlEventTouchUpInside);
        column_.addSubview(button);
        return button;
    }

    Controller& controller_;
    ui::View& column_;
};

// The pattern image repeated over the whole view.
void tilePattern(gfx::BitmapContext& c, const ui::Rect& bounds)
{
    const auto tile = gfx::Image::named(kBackgroundPattern);
    if (!tile)
        return;
    const ui::Float w = tile->size().width, h = tile->size().height;
    for (ui::Float y = 0; y < bounds.size.height; y += h)
        for (ui::Float x = 0; x < bounds.size.width; x += w)
            c.drawImage(ui::Rect(x, y, w, h), *tile->bitmap());
}

std::shared_ptr<VTSliderReduced> slider(const ui::Rect& frame, Controller& controller, Action changed, Action touchUp)
{
    auto s = VTSliderReduced::create(frame);
    s->addTarget(&controller, changed, ui::ControlEventValueChanged);
    s->addTarget(&controller, touchUp, ui::ControlEventTouchUpInside);
    return s;
}

std::vector<std::shared_ptr<ui::Responder>> build(ui::Responder* owner)
{
    auto* controller = dynamic_cast<Controller*>(owner);
    if (!controller) {
        fnd::log(std::string("the interface \"") + std::string(Controller::kInterfaceName) +
                 "\" was loaded for another kind of owner");
        return {};
    }
    Controller& c = *controller;
    Controller::Outlets o;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setBackgroundColor(ui::Color::black());
    o.backgroundView = std::make_shared<ui::DrawnView>(root->bounds(), tilePattern);
    o.backgroundView->setUserInteractionEnabled(false);
    root->addSubview(o.backgroundView);

    auto column = std::make_shared<ui::View>(kToolColumn);
    column->setBackgroundColor(ui::Color::gray(0.08f, 0.9f));
    root->addSubview(column);
    ColumnBuilder tools(c, *column);
    o.bbiPaint = tools.icon(12, 16, "paintfx.png", "Paint", &Controller::btnPaintTouch);
    o.bbiErase = tools.icon(76, 16, "erasefx.png", "Erase", &Controller::btnEraseTouch);
    o.bbiMove = tools.icon(140, 16, "pan&zoom.png", "Pan & Zoom", &Controller::btnMoveTouch);
    o.bbiMask = tools.icon(12, 84, "showmask.png", "Show mask", &Controller::btnMaskTouch);
    o.buttonReverseMask = tools.key(ui::Rect(76, 84, 120, 26), "Reverse", &Controller::btnReverseTouch);
    o.buttonClearMask = tools.key(ui::Rect(76, 114, 120, 26), "Clear", &Controller::btnClearAll);
    o.buttonRecentMask = tools.key(ui::Rect(12, 150, 184, 32), "Recent mask", &Controller::btnRecentMaskTouch);
    const char* presetTitles[] = {"Hard", "Hard faint", "Soft", "Soft faint"};
    for (int i = 0; i < 4; ++i) {
        auto preset = tools.key(ui::Rect(12 + ui::Float(i % 2) * 96, 200 + ui::Float(i / 2) * 40, 88, 32),
                                presetTitles[i], &Controller::buttonBrushTypeSelectTouch);
        preset->setTag(kPresetTags[i]);
    }
    o.selectedBrushView = std::make_shared<ui::ImageView>(kBrushPreview);
    o.selectedBrushView->setBackgroundColor(ui::Color::black());
    column->addSubview(o.selectedBrushView);
    // Beside the picture, under the brush they shape: over the picture a
    // stroke begun on a slider would move it instead of painting.
    o.brushWidthSlider =
        slider(kDiameterSlider, c, &Controller::brushWidthValueChanged, &Controller::brushWidthSliderTouchUpInside);
    o.brushSharpnessSlider =
        slider(kSoftnessSlider, c, &Controller::brushSharpnessValueChanged, &Controller::brushSharpnessTouchUpInside);
    o.brushOpacitySlider =
        slider(kOpacitySlider, c, &Controller::brushOpacityValueChanged, &Controller::brushOpacitySliderTouchUpInside);
    for (const auto& s : {o.brushWidthSlider, o.brushSharpnessSlider, o.brushOpacitySlider})
        column->addSubview(s);
    o.undoButton = tools.key(ui::Rect(12, 508, 88, 40), "Undo", &Controller::buttonUndoTouch);
    o.redoButton = tools.key(ui::Rect(108, 508, 88, 40), "Redo", &Controller::buttonRedoTouch);
    o.buttonDone = tools.key(ui::Rect(12, 600, 184, 44), "Done", &Controller::buttonDoneTouch);
    o.buttonCancel = tools.key(ui::Rect(12, 652, 184, 44), "Cancel", &Controller::buttonCancelTouch);
    tools.key(ui::Rect(12, 704, 184, 44), "Close", &Controller::btnDismissTouch);

    o.brushOutletView = std::make_shared<ui::ImageView>(kOutlineFrame);
    o.drawPreviewBaseView = std::make_shared<ui::View>(kPreviewPanel);
    o.drawPreviewBaseView->setClipsToBounds(true);
    o.drawPreview =
        std::make_shared<ui::ImageView>(ui::Rect(0, 0, kPreviewPanel.size.width, kPreviewPanel.size.height));
    o.drawPreviewBrush = std::make_shared<ui::ImageView>(kOutlineFrame);
    o.drawPreviewBaseView->addSubview(o.drawPreview);
    o.drawPreviewBaseView->addSubview(o.drawPreviewBrush);
    for (const ui::ViewRef& aid : {ui::ViewRef(o.brushOutletView), o.drawPreviewBaseView}) {
        aid->setHidden(true);
        aid->setUserInteractionEnabled(false);
        root->addSubview(aid);
    }

    c.setView(root);
    c.setOutlets(std::move(o));
    return {root};
}

}  // namespace

void registerGLPaintingViewControllerInterface()
{
    const std::string name(GLPaintingViewController::kInterfaceName);
    if (!ui::Nib::exists(name))
        ui::Nib::registerBuilder(name, build);
}
