// The caption form's views, as its interface file lays them out: a panel in
// the upper half of the screen (the keyboard takes the lower one) over a dim
// cover, with the account line, the caption, the four size buttons in a row,
// Cancel and Upload. The Tumblr fields are in the file but unused.

#include "ShareManager/UI/ImageServicePreUploadingViewController.h"

#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kPanelWidth = 540;
constexpr ui::Float kPanelHeight = 330;
constexpr ui::Float kPanelTop = 110;
constexpr ui::Float kMargin = 20;
constexpr ui::Float kSizeButtonWidth = 116;
constexpr ui::Float kSizeButtonGap = 12;
constexpr ui::Float kSizeButtonTop = 188;
constexpr ui::Float kSizeButtonHeight = 44;

const ui::Color kPanelColor = ui::Color::rgba(0.12f, 0.13f, 0.16f, 0.96f);
const ui::Color kTextColor = ui::Color::white();
const ui::Color kDimTextColor = ui::Color::gray(0.7f);

// The form's view: taken away while it fades, it stops the fade, so that
// the close's follow-up hears the fade did not finish.
class PreUploadingFormView : public ui::View {
public:
    using ui::View::View;
    void didMoveToSuperview() override
    {
        if (!superview())
            layer().removeAllAnimations();
    }
};

std::shared_ptr<ui::Button> sizeButton(int column)
{
    const ui::Rect frame(kMargin + column * (kSizeButtonWidth + kSizeButtonGap), kSizeButtonTop, kSizeButtonWidth,
                         kSizeButtonHeight);
    auto button = ui::makeButton(frame, "", ui::Font::systemFont(14), kTextColor);
    button->setTitleColor(kDimTextColor, ui::ControlStateHighlighted);
    return button;
}

std::shared_ptr<ui::Button> barButton(const ui::Rect& frame, const std::string& title, const ui::Color& fill)
{
    auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(17), kTextColor);
    button->setBackgroundColor(fill);
    button->layer().setCornerRadius(8);
    return button;
}

std::shared_ptr<ui::TextField> field(const ui::Rect& frame)
{
    auto text = std::make_shared<ui::TextField>(frame);
    text->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    text->setBackgroundColor(ui::Color::white());
    text->setFont(ui::Font::systemFont(16));
    return text;
}

}  // namespace

std::vector<std::shared_ptr<ui::Responder>> ImageServicePreUploadingViewController::buildInterface(ui::Responder* owner)
{
    using Form = ImageServicePreUploadingViewController;
    auto* form = static_cast<Form*>(owner);
    auto view = std::make_shared<PreUploadingFormView>(ui::Rect(0, 0, 1024, 768));
    view->setBackgroundColor(ui::Color::gray(0, 0.55f));
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Over the screen it was opened from: keys stop here, Escape is Cancel
    // and Enter Upload.
    view->setModalLayer(true);

    auto panel = std::make_shared<ui::View>(ui::Rect((1024 - kPanelWidth) / 2, kPanelTop, kPanelWidth, kPanelHeight));
    panel->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    panel->setBackgroundColor(kPanelColor);
    panel->layer().setCornerRadius(12);
    panel->layer().setBorderWidth(1);
    panel->layer().setBorderColor(ui::Color::gray(1, 0.3f));
    view->addSubview(panel);

    const ui::Float inner = kPanelWidth - 2 * kMargin;
    form->titleLabel_ = ui::makeLabel(ui::Rect(kMargin, 16, inner, 30), "", ui::Font::boldSystemFont(21), kTextColor,
                                      ui::TextAlignment::Center);
    panel->addSubview(form->titleLabel_);

    form->lblLoggedAs_ =
        ui::makeLabel(ui::Rect(kMargin, 62, 110, 24), "Logged in as:", ui::Font::systemFont(15), kDimTextColor);
    panel->addSubview(form->lblLoggedAs_);
    form->userNameLabel_ =
        ui::makeLabel(ui::Rect(kMargin + 114, 62, 276, 24), "", ui::Font::boldSystemFont(15), kTextColor);
    panel->addSubview(form->userNameLabel_);
    form->btnLogOut_ =
        barButton(ui::Rect(kPanelWidth - kMargin - 100, 58, 100, 32), "Log Out", ui::Color::rgba(0.45f, 0.16f, 0.14f));
    form->btnLogOut_->addTarget(form, &Form::logOutButtonClick, ui::ControlEventTouchUpInside);
    panel->addSubview(form->btnLogOut_);

    // Tumblr's own sign-in fields, where the caption and sizes are: the form
    // never shows them.
    form->lblEmail_ = ui::makeLabel(ui::Rect(kMargin, 106, 90, 24), "E-mail:", ui::Font::systemFont(15), kDimTextColor);
    form->tumblrEmailTextField_ = field(ui::Rect(kMargin + 100, 102, inner - 100, 32));
    form->lblPassword_ =
        ui::makeLabel(ui::Rect(kMargin, 146, 90, 24), "Password:", ui::Font::systemFont(15), kDimTextColor);
    form->tumblrPasswordTextField_ = field(ui::Rect(kMargin + 100, 142, inner - 100, 32));
    form->tumblrPasswordTextField_->setSecureTextEntry(true);
    for (const ui::ViewRef& unused : std::initializer_list<ui::ViewRef>{
             form->lblEmail_, form->tumblrEmailTextField_, form->lblPassword_, form->tumblrPasswordTextField_}) {
        unused->setHidden(true);
        panel->addSubview(unused);
    }

    form->descriptionTextField_ = field(ui::Rect(kMargin, 104, inner, 36));
    form->descriptionTextField_->setAccessibilityLabel("caption");
    panel->addSubview(form->descriptionTextField_);
    panel->addSubview(
        ui::makeLabel(ui::Rect(kMargin, 156, inner, 22), "Image size:", ui::Font::systemFont(15), kDimTextColor));

    form->resolutionDefaultButton_ = sizeButton(0);
    form->resolution1Button_ = sizeButton(1);
    form->resolution2Button_ = sizeButton(2);
    form->resolution3Button_ = sizeButton(3);
    form->resolutionDefaultButton_->addTarget(form, &Form::resolutionDefaultButtonClick, ui::ControlEventTouchUpInside);
    form->resolution1Button_->addTarget(form, &Form::resolution1ButtonClick, ui::ControlEventTouchUpInside);
    form->resolution2Button_->addTarget(form, &Form::resolution2ButtonClick, ui::ControlEventTouchUpInside);
    form->resolution3Button_->addTarget(form, &Form::resolution3ButtonClick, ui::ControlEventTouchUpInside);
    for (const auto& button :
         {form->resolutionDefaultButton_, form->resolution1Button_, form->resolution2Button_, form->resolution3Button_})
        panel->addSubview(button);

    const ui::Float half = (inner - kSizeButtonGap) / 2;
    auto cancel = barButton(ui::Rect(kMargin, 262, half, 46), "Cancel", ui::Color::gray(0.32f));
    cancel->addTarget(form, &Form::cancelButtonClick, ui::ControlEventTouchUpInside);
    panel->addSubview(cancel);
    auto upload = barButton(ui::Rect(kMargin + half + kSizeButtonGap, 262, half, 46), "Upload",
                            ui::Color::rgba(0.1f, 0.42f, 0.85f));
    upload->addTarget(form, &Form::uploadButtonClick, ui::ControlEventTouchUpInside);
    upload->setKeyEquivalent("Return");
    panel->addSubview(upload);

    form->setView(view);
    return {view};
}
