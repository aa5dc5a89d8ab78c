// The message editor's views, as its interface file lays them out: a panel at
// the top of the screen (the keyboard takes the lower part) with the title,
// the text, Cancel and Post, over a dim cover whose whole area is the tap
// area. The post preview block is made here but only placed in the panel
// when the editor shows a preview.

#include "ShareManager/UI/LikePreUploadingViewController.h"

#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kEditorPanelWidth = 700;
constexpr ui::Float kEditorPanelHeight = 330;
constexpr ui::Float kEditorMargin = 20;
constexpr ui::Float kEditorButtonWidth = 160;
constexpr ui::Float kEditorButtonHeight = 44;
constexpr ui::Float kEditorButtonTop = 270;

const ui::Color kEditorPanelColor = ui::Color::rgba(0.93f, 0.94f, 0.96f);
const ui::Color kEditorTitleColor = ui::Color::rgba(0.13f, 0.2f, 0.35f);

std::shared_ptr<ui::Button> editorButton(ui::Float x, const std::string& title, const ui::Color& fill)
{
    auto button = ui::makeButton(ui::Rect(x, kEditorButtonTop, kEditorButtonWidth, kEditorButtonHeight), title,
                                 ui::Font::boldSystemFont(17), ui::Color::white());
    button->setBackgroundColor(fill);
    button->layer().setCornerRadius(8);
    return button;
}

}  // namespace

std::vector<std::shared_ptr<ui::Responder>> LikePreUploadingViewController::buildInterface(ui::Responder* owner)
{
    using Editor = LikePreUploadingViewController;
    auto* editor = static_cast<Editor*>(owner);
    auto view = std::make_shared<ui::View>(ui::Screen::mainScreen().bounds());
    view->setBackgroundColor(ui::Color::gray(0, 0.55f));
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    editor->gestureRecognizersView_ = std::make_shared<ui::View>(view->bounds());
    editor->gestureRecognizersView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    editor->gestureRecognizersView_->setAccessibilityLabel("tap area");
    view->addSubview(editor->gestureRecognizersView_);

    auto panel = std::make_shared<ui::View>(
        ui::Rect((view->bounds().width() - kEditorPanelWidth) / 2, 0, kEditorPanelWidth, kEditorPanelHeight));
    panel->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    panel->setBackgroundColor(kEditorPanelColor);
    panel->layer().setCornerRadius(12);
    editor->movableView_ = panel;
    view->addSubview(panel);

    const ui::Float inner = kEditorPanelWidth - 2 * kEditorMargin;
    editor->titleLabel_ = ui::makeLabel(ui::Rect(kEditorMargin, 14, inner, 30), "Share", ui::Font::boldSystemFont(21),
                                        kEditorTitleColor, ui::TextAlignment::Center);
    panel->addSubview(editor->titleLabel_);

    editor->descriptionTextView_ = std::make_shared<ui::TextView>(ui::Rect(kEditorMargin, 56, inner, 140));
    editor->descriptionTextView_->setBackgroundColor(ui::Color::white());
    editor->descriptionTextView_->setAccessibilityLabel("message");
    editor->descriptionTextView_->layer().setCornerRadius(6);
    panel->addSubview(editor->descriptionTextView_);

    editor->cancelButton_ = editorButton(kEditorMargin, "Cancel", ui::Color::gray(0.45f));
    editor->cancelButton_->addTarget(editor, &Editor::cancelButtonClick, ui::ControlEventTouchUpInside);
    panel->addSubview(editor->cancelButton_);
    editor->postButton_ = editorButton(kEditorPanelWidth - kEditorMargin - kEditorButtonWidth, "Post",
                                       ui::Color::rgba(0.23f, 0.35f, 0.6f));
    editor->postButton_->addTarget(editor, &Editor::uploadButtonClick, ui::ControlEventTouchUpInside);
    panel->addSubview(editor->postButton_);

    // The preview of the post: the picture, then the name, caption and
    // description lines, on a rounded background.
    editor->postPreviewView_ = std::make_shared<ui::View>(ui::Rect(kEditorMargin, 202, inner, 60));
    editor->postPreviewBackgroundView_ = std::make_shared<ui::View>(editor->postPreviewView_->bounds());
    editor->postPreviewBackgroundView_->setBackgroundColor(ui::Color::white());
    editor->postPreviewView_->addSubview(editor->postPreviewBackgroundView_);
    editor->postPreviewImageView_ = ui::makeImageView(ui::Rect(6, 6, 48, 48), gfx::ImageRef());
    editor->postPreviewView_->addSubview(editor->postPreviewImageView_);
    const ui::Float textLeft = 64;
    const ui::Float textWidth = inner - textLeft - 8;
    editor->postPreviewNameLabel_ =
        ui::makeLabel(ui::Rect(textLeft, 4, textWidth, 18), "", ui::Font::boldSystemFont(14), kEditorTitleColor);
    editor->postPreviewCaptionLabel_ =
        ui::makeLabel(ui::Rect(textLeft, 22, textWidth, 16), "", ui::Font::systemFont(12), ui::Color::gray(0.45f));
    editor->postPreviewDescriptionLabel_ =
        ui::makeLabel(ui::Rect(textLeft, 38, textWidth, 18), "", ui::Font::systemFont(13), ui::Color::gray(0.2f));
    for (const auto& line :
         {editor->postPreviewNameLabel_, editor->postPreviewCaptionLabel_, editor->postPreviewDescriptionLabel_})
        editor->postPreviewView_->addSubview(line);

    editor->setView(view);
    return {view};
}
