#include "ImageEditorViewController/Editor/ImageEditorInterface.h"

#include "ImageEditorViewController/Editor/ImageEditorViewController.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include <mutex>
#include <utility>

namespace {

using Editor = ImageEditorViewController;
using ui::BarButtonItem;
using ui::BarButtonItemStyle;

const gfx::Rect kScreen(0, 0, 1024, 768);
constexpr gfx::Float kBarHeight = ui::Toolbar::kHeight;
const gfx::Color kBackground = gfx::Color::gray(0.12f);

std::shared_ptr<BarButtonItem> barButton(Editor* editor, void (Editor::*action)(), const std::string& title,
                                         BarButtonItemStyle style = BarButtonItemStyle::Bordered)
{
    return BarButtonItem::make(editor, action, title, style);
}

std::shared_ptr<ui::Toolbar> makeToolbar(std::vector<std::shared_ptr<BarButtonItem>> items)
{
    auto bar = std::make_shared<ui::Toolbar>(gfx::Rect(0, 0, kScreen.width(), kBarHeight));
    bar->setBarStyle(ui::BarStyle::Black);
    bar->setItems(std::move(items));
    return bar;
}

// Cancel and Undo on the left, the tool's Tools, Reset and Apply in the
// middle, Save and Done on the right.
void buildMainToolbar(Editor* editor)
{
    editor->btn_cancel = barButton(editor, &Editor::on_cancel_touched, "Cancel");
    editor->btn_undo = barButton(editor, &Editor::on_undo_touched, "Undo");
    editor->btn_undo->setEnabled(false);
    editor->btn_reset_tool = barButton(editor, &Editor::on_reset_tool_touched, "Reset");
    editor->btn_apply = barButton(editor, &Editor::on_apply_touched, "Apply");
    editor->btn_done = barButton(editor, &Editor::on_done_touched, "Done", BarButtonItemStyle::Done);
    auto save = barButton(editor, &Editor::on_save_results_touched, "Save");
    editor->main_toolbar = makeToolbar({editor->btn_cancel, editor->btn_undo, BarButtonItem::flexibleSpace(),
                                        barButton(editor, &Editor::on_tool_touched, "Tools"), editor->btn_reset_tool,
                                        editor->btn_apply, BarButtonItem::flexibleSpace(), save, editor->btn_done});
}

// The paint toolbar: what a finger does (paint or move), and what it paints with.
void buildPaintToolbar(Editor* editor)
{
    editor->seg_paint_mode = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Paint", "Move"});
    editor->seg_paint_mode->setFrame(gfx::Rect(0, 0, 200, 30));
    editor->seg_paint_mode->setSelectedSegmentIndex(0);
    editor->seg_paint_mode->addTarget(editor, &Editor::on_paint_mode_value_changed, ui::ControlEventValueChanged);
    editor->seg_paint_texture = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Original", "Current"});
    editor->seg_paint_texture->setFrame(gfx::Rect(0, 0, 200, 30));
    editor->seg_paint_texture->setSelectedSegmentIndex(0);
    editor->seg_paint_texture->addTarget(editor, &Editor::on_paint_texture_value_changed, ui::ControlEventValueChanged);
    editor->tbr_paint =
        makeToolbar({BarButtonItem::flexibleSpace(), std::make_shared<BarButtonItem>(editor->seg_paint_mode),
                     BarButtonItem::fixedSpace(40), std::make_shared<BarButtonItem>(editor->seg_paint_texture),
                     BarButtonItem::flexibleSpace()});
}

// The rotate tool's quarter turns and mirrors.
void buildRotateToolbar(Editor* editor)
{
    editor->tbr_rotate =
        makeToolbar({BarButtonItem::flexibleSpace(), barButton(editor, &Editor::on_rotate_ccw_touched, "Rotate Left"),
                     barButton(editor, &Editor::on_rotate_cw_touched, "Rotate Right"), BarButtonItem::fixedSpace(40),
                     barButton(editor, &Editor::on_flip_x_touched, "Flip Horizontal"),
                     barButton(editor, &Editor::on_flip_y_touched, "Flip Vertical"), BarButtonItem::flexibleSpace()});
}

struct ProportionButton {
    const char* title;
    void (Editor::*action)();
};

// The crop tool's bar (the proportions, the frame's turns and their step)
// and its proportions panel, three rows of presets above Cancel.
void buildCropToolbar(Editor* editor)
{
    editor->btn_rotate_degree = barButton(editor, &Editor::on_crop_rotate_degree_touched, "5°");
    editor->btn_crop_proportions = barButton(editor, &Editor::on_crop_proportions_touched, "Free");
    editor->tbr_crop =
        makeToolbar({editor->btn_crop_proportions, BarButtonItem::flexibleSpace(),
                     barButton(editor, &Editor::on_crop_rotate_left_touched, "Turn Left"), editor->btn_rotate_degree,
                     barButton(editor, &Editor::on_crop_rotate_right_touched, "Turn Right"),
                     BarButtonItem::flexibleSpace(), barButton(editor, &Editor::on_crop_touched, "Crop")});

    static const ProportionButton kPresets[] = {
        {"Free", &Editor::on_crop_proportions_free_touched},        {"1:1", &Editor::on_crop_proportions_1x1_touched},
        {"2:3", &Editor::on_crop_proportions_2x3_touched},          {"3:2", &Editor::on_crop_proportions_3x2_touched},
        {"3:4", &Editor::on_crop_proportions_3x4_touched},          {"4:3", &Editor::on_crop_proportions_4x3_touched},
        {"9:16", &Editor::on_crop_proportions_9x16_touched},        {"16:9", &Editor::on_crop_proportions_16x9_touched},
        {"Image", &Editor::on_crop_proportions_image_size_touched},
    };
    constexpr gfx::Float kSide = 72, kGap = 6, kPanelWidth = 3 * kSide + 4 * kGap;
    constexpr gfx::Float kPanelHeight = 3 * kSide + 5 * kGap + 36;
    auto panel = std::make_shared<ui::View>(
        gfx::Rect(0, kScreen.height() - kBarHeight - kPanelHeight, kPanelWidth, kPanelHeight));
    panel->setBackgroundColor(gfx::Color::gray(0.1f, 0.9f));
    int index = 0;
    for (const ProportionButton& preset : kPresets) {
        const gfx::Float x = kGap + gfx::Float(index % 3) * (kSide + kGap);
        const gfx::Float y = kGap + gfx::Float(index / 3) * (kSide + kGap);
        auto button = ui::makeButton(gfx::Rect(x, y, kSide, kSide), preset.title, gfx::Font::boldSystemFont(14),
                                     gfx::Color::white());
        button->addTarget(editor, preset.action, ui::ControlEventTouchUpInside);
        panel->addSubview(button);
        ++index;
    }
    auto cancel = ui::makeButton(gfx::Rect(kGap, kPanelHeight - 36 - kGap, kPanelWidth - 2 * kGap, 36), "Cancel",
                                 gfx::Font::boldSystemFont(14), gfx::Color::white());
    cancel->addTarget(editor, &Editor::on_crop_proportions_cancel_touched, ui::ControlEventTouchUpInside);
    panel->addSubview(cancel);
    editor->view_crop_proportions = panel;
}

// The alignment tool's bar: its slider comes with the tool, the angle stays.
void buildAlignmentToolbar(Editor* editor)
{
    editor->tbr_alignment = makeToolbar({});
    editor->lbl_alignment_angle =
        ui::makeLabel(gfx::Rect(940, 12, 70, 20), "0", gfx::Font::boldSystemFont(16), gfx::Color::white());
    editor->tbr_alignment->addSubview(editor->lbl_alignment_angle);
}

struct ToolButton {
    const char* title;
    void (Editor::*action)();
    int32_t mode;
};

// The tool buttons' panel, two rows of buttons, in the tools' order.
ui::ViewRef buildToolPanel(Editor* editor)
{
    static const ToolButton kTools[] = {
        {"Preview", &Editor::on_tool_preview_touched, 0},
        {"Rotate", &Editor::on_tool_rotate_touched, 1},
        {"Crop", &Editor::on_tool_crop_touched, 2},
        {"Alignment", &Editor::on_tool_alignment_touched, 3},
        {"Gamma", &Editor::on_tool_gamma_touched, 4},
        {"Exposure", &Editor::on_tool_exposure_touched, 5},
        {"Shadows / Highlights", &Editor::on_tool_shadows_highlights_touched, 6},
        {"Shadows", &Editor::on_tool_shadows_touched, 7},
        {"Highlights", &Editor::on_tool_highlights_touched, 8},
        {"Brightness", &Editor::on_tool_brightness_contrast_touched, 9},
        {"HSL", &Editor::on_tool_hsl_touched, 10},
        {"Sharpen", &Editor::on_tool_sharpen_touched, 11},
        {"Denoise", &Editor::on_tool_denoise_touched, 12},
        {"Color Balance", &Editor::on_tool_color_balance_touched, 13},
        {"Levels", &Editor::on_tool_levels_touched, 14},
        {"Temperature", &Editor::on_tool_color_temperature_touched, 15},
        {"Paint", &Editor::on_tool_paint_touched, 20},
    };
    constexpr int kPerRow = 9;
    constexpr gfx::Float kWidth = 110, kHeight = 36, kGap = 3;
    auto panel = std::make_shared<ui::View>(
        gfx::Rect(0, kScreen.height() - 2 * (kHeight + kGap) - kGap, kScreen.width(), 2 * (kHeight + kGap) + kGap));
    panel->setBackgroundColor(gfx::Color::gray(0.1f, 0.9f));
    int index = 0;
    for (const ToolButton& tool : kTools) {
        const gfx::Float x = kGap + gfx::Float(index % kPerRow) * (kWidth + kGap);
        const gfx::Float y = kGap + gfx::Float(index / kPerRow) * (kHeight + kGap);
        auto button = ui::makeButton(gfx::Rect(x, y, kWidth, kHeight), tool.title, gfx::Font::boldSystemFont(13),
                                     gfx::Color::white());
        button->setTag(tool.mode);
        button->addTarget(editor, tool.action, ui::ControlEventTouchUpInside);
        panel->addSubview(button);
        ++index;
    }
    return panel;
}

// Covers the screen while work runs; its spinner shows for long runs only.
ui::ViewRef buildWaitingView()
{
    auto waiting = std::make_shared<ui::View>(kScreen);
    waiting->setBackgroundColor(gfx::Color::black().withAlpha(0.4f));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter(gfx::Point(kScreen.midX(), kScreen.midY()));
    spinner->setHidesWhenStopped(false);
    spinner->startAnimating();
    waiting->addSubview(spinner);
    return waiting;
}

std::vector<std::shared_ptr<ui::Responder>> buildImageEditor(ui::Responder* owner)
{
    auto* editor = static_cast<Editor*>(owner);
    auto root = std::make_shared<ui::View>(kScreen);
    root->setBackgroundColor(kBackground);
    root->setMultipleTouchEnabled(true);

    editor->m_background = std::make_shared<ui::ImageView>(kScreen);
    editor->m_background->setBackgroundColor(kBackground);
    root->addSubview(editor->m_background);
    // Both canvases stand outside the view until they become the controlled view.
    editor->img_canvas = std::make_shared<ui::ImageView>(kScreen);
    editor->img_canvas->setUserInteractionEnabled(false);
    editor->canvas = std::make_shared<Canvas>(kScreen);

    buildMainToolbar(editor);
    root->addSubview(editor->main_toolbar);
    buildPaintToolbar(editor);
    buildRotateToolbar(editor);
    buildCropToolbar(editor);
    buildAlignmentToolbar(editor);

    editor->m_lbl_tool_name =
        ui::makeLabel(gfx::Rect(10, kBarHeight + 6, 300, 20), "", gfx::Font::boldSystemFont(16), gfx::Color::white());
    root->addSubview(editor->m_lbl_tool_name);
    editor->lbl_image_size = ui::makeLabel(gfx::Rect(kScreen.width() - 210, kBarHeight + 6, 200, 20), "",
                                           gfx::Font::systemFont(14), gfx::Color::white(), ui::TextAlignment::Right);
    root->addSubview(editor->lbl_image_size);
    editor->prg_background_adjustment =
        std::make_shared<ui::ProgressView>(gfx::Rect(kScreen.midX() - 150, kBarHeight + 12, 300, 9));
    editor->prg_background_adjustment->setHidden(true);
    root->addSubview(editor->prg_background_adjustment);

    editor->view_tool_select = buildToolPanel(editor);
    editor->waiting_view = buildWaitingView();

    editor->warning_view = std::make_shared<ui::View>(gfx::Rect(0, 0, kScreen.width(), 32));
    editor->warning_view->setBackgroundColor(gfx::Color::rgba(0.75f, 0.45f, 0.05f, 0.9f));
    editor->warning_view->addSubview(
        ui::makeLabel(gfx::Rect(10, 6, kScreen.width() - 20, 20), "The picture is large: changes may take a while.",
                      gfx::Font::boldSystemFont(14), gfx::Color::white(), ui::TextAlignment::Center));

    editor->comparing_view = std::make_shared<ui::View>(kScreen);
    editor->comparing_view->setHidden(true);
    editor->comparing_image_view = std::make_shared<ui::ImageView>(kScreen);
    editor->comparing_view->addSubview(editor->comparing_image_view);
    root->addSubview(editor->comparing_view);

    editor->setView(root);
    return {root};
}

}  // namespace

void registerImageEditorInterface()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ui::Nib::registerBuilder(std::string(ImageEditorViewController::kNibName), buildImageEditor);
    });
}
