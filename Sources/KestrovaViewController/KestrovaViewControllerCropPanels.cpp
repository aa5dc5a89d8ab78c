// The crop mode's panels: the bottom panel with the frame's turn buttons,
// its proportions, its size and the crop button; and the proportions menu
// with the nine presets.

#include "KestrovaViewController/KestrovaViewController.h"

#include "uikit/ViewBuilders.h"

#include <array>

namespace {

using C = KestrovaViewController;

const ui::Color kPanelColor = ui::Color::rgba(0.1f, 0.1f, 0.11f, 0.92f);
constexpr ui::Float kPanelHeight = 70;
constexpr ui::Float kIconButtonSide = 50;
constexpr ui::Size kPresetButtonSize{90, 64};
constexpr ui::Float kMenuGap = 10;
const ui::Color kDoneColor = ui::Color::gray(0.32f);

std::shared_ptr<ui::Button> panelButton(ui::View& panel, const ui::Rect& frame, const std::string& title,
                                        const std::string& label)
{
    auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(15), ui::Color::white());
    button->setAccessibilityLabel(label);
    panel.addSubview(button);
    return button;
}

std::shared_ptr<ui::Button> iconButton(ui::View& panel, const ui::Rect& frame, std::string_view image,
                                       const std::string& label)
{
    auto button = ui::makeImageButton(frame, image);
    button->setAccessibilityLabel(label);
    panel.addSubview(button);
    return button;
}

struct PresetButton {
    const char* icon;
    const char* label;
    void (C::*action)();
};
constexpr std::array<PresetButton, 9> kPresetButtons{{
    {"1_1.png", "1:1", &C::on_crop_proportions_1x1_touched},
    {"2_3.png", "2:3", &C::on_crop_proportions_2x3_touched},
    {"3_2.png", "3:2", &C::on_crop_proportions_3x2_touched},
    {"3_4.png", "3:4", &C::on_crop_proportions_3x4_touched},
    {"4_3.png", "4:3", &C::on_crop_proportions_4x3_touched},
    {"9_16.png", "9:16", &C::on_crop_proportions_9x16_touched},
    {"16_9.png", "16:9", &C::on_crop_proportions_16x9_touched},
    {"img_size.png", "image size", &C::on_crop_proportions_image_size_touched},
    {"free.png", "free", &C::on_crop_proportions_free_touched},
}};

}  // namespace

void KestrovaViewController::buildCropPanels()
{
    // The bottom panel, placed by the bottom-panel slide and as wide as the
    // room the docked browser leaves (layOutImageArea): the frame's controls
    // at its left end, Crop and Done at its right end.
    m_crop_toolbar = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, kPanelHeight));
    m_crop_toolbar->setBackgroundColor(kPanelColor);
    ui::View& panel = *m_crop_toolbar;
    const ui::Float y = (kPanelHeight - kIconButtonSide) / 2;
    const ui::Float right = panel.bounds().size.width;
    iconButton(panel, ui::Rect(10, y, kIconButtonSide, kIconButtonSide), "crop_rotate_left.png", "turn frame left")
        ->addTarget(this, &C::on_crop_rotate_left_touched, ui::ControlEventTouchUpInside);
    m_btn_rotate_degree = panelButton(panel, ui::Rect(65, y, 60, kIconButtonSide), "5°", "turn step");
    m_btn_rotate_degree->addTarget(this, &C::on_crop_rotate_degree_touched, ui::ControlEventTouchUpInside);
    iconButton(panel, ui::Rect(130, y, kIconButtonSide, kIconButtonSide), "crop_rotate_right.png", "turn frame right")
        ->addTarget(this, &C::on_crop_rotate_right_touched, ui::ControlEventTouchUpInside);
    m_btn_crop_proportions =
        iconButton(panel, ui::Rect(200, y, kPresetButtonSize.width, kIconButtonSide), "free.png", "proportions");
    m_btn_crop_proportions->addTarget(this, &C::on_crop_proportions_touched, ui::ControlEventTouchUpInside);
    m_changeCropResolutionButton_ = panelButton(panel, ui::Rect(300, y, 130, kIconButtonSide), "", "crop size");
    m_changeCropResolutionButton_->addTarget(this, &C::changeCropResoulutionClick, ui::ControlEventTouchUpInside);
    auto crop = iconButton(panel, ui::Rect(right - 234, y, 100, kIconButtonSide), "crop_apply.png", "crop");
    crop->addTarget(this, &C::on_crop_touched, ui::ControlEventTouchUpInside);
    auto done = makeToolDoneButton(ui::Rect(right - 114, y, 100, kIconButtonSide));
    panel.addSubview(done);
    crop->setAutoresizingMask(ui::FlexibleLeftMargin);
    done->setAutoresizingMask(ui::FlexibleLeftMargin);

    // The menu: three rows of three presets and Cancel below them.
    const ui::Float menuWidth = 3 * kPresetButtonSize.width + 4 * kMenuGap;
    const ui::Float menuHeight = 4 * kPresetButtonSize.height + 5 * kMenuGap;
    m_view_crop_proportions_ = std::make_shared<ui::View>(
        ui::Rect(380 - menuWidth / 2, 690 - kPanelHeight - menuHeight, menuWidth, menuHeight));
    m_view_crop_proportions_->setBackgroundColor(kPanelColor);
    // A menu in front: Escape is its Cancel, and the crop beneath hears no key.
    m_view_crop_proportions_->setModalLayer(true);
    m_view_crop_proportions_->layer().setCornerRadius(8);
    for (size_t i = 0; i < kPresetButtons.size(); ++i) {
        const ui::Float x = kMenuGap + ui::Float(i % 3) * (kPresetButtonSize.width + kMenuGap);
        const ui::Float top = kMenuGap + ui::Float(i / 3) * (kPresetButtonSize.height + kMenuGap);
        iconButton(*m_view_crop_proportions_, ui::Rect({x, top}, kPresetButtonSize), kPresetButtons[i].icon,
                   kPresetButtons[i].label)
            ->addTarget(this, kPresetButtons[i].action, ui::ControlEventTouchUpInside);
    }
    panelButton(*m_view_crop_proportions_,
                ui::Rect(kMenuGap, menuHeight - kMenuGap - kPresetButtonSize.height, menuWidth - 2 * kMenuGap,
                         kPresetButtonSize.height),
                "Cancel", "cancel proportions")
        ->addTarget(this, &C::on_crop_proportions_cancel_touched, ui::ControlEventTouchUpInside);
}

std::shared_ptr<ui::Button> KestrovaViewController::makeToolDoneButton(const ui::Rect& frame)
{
    auto done = ui::makeButton(frame, "Done", ui::Font::boldSystemFont(17), ui::Color::white());
    done->setBackgroundColor(kDoneColor);
    done->layer().setCornerRadius(6);
    done->setAccessibilityLabel("done");
    done->addTarget(this, &C::on_tool_done_touched, ui::ControlEventTouchUpInside);
    return done;
}

void KestrovaViewController::on_tool_done_touched()
{
    setTool(kToolNone);
    validateCrosshair(nullptr);
}
