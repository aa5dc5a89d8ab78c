// The chooser's views, as its interface file lays them out: a panel in the
// middle of a dim cover, its title, the destinations two to a row, and Cancel
// across the bottom.

#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "uikit/ViewBuilders.h"

namespace {

constexpr ui::Float kPanelWidth = 560;
constexpr ui::Float kMargin = 24;
constexpr ui::Float kButtonWidth = 244;
constexpr ui::Float kButtonHeight = 56;
constexpr ui::Float kGap = 24;
constexpr ui::Float kFirstRowTop = 72;
constexpr std::string_view kButtonImage = "share_destination_btn.png";

using Chooser = ImageServiceSelectViewController;

struct Destination {
    const char* title;
    void (Chooser::*action)(ui::Control*);
};

const Destination kDestinations[] = {
    {"Photo Album", &Chooser::onPhotoAlbumTouched},
    {"Documents", &Chooser::onDocumentsTouched},
    {"Clipboard", &Chooser::onCopyToClipboardTouched},
    {"Mail", &Chooser::onMailTouched},
    {"Print", &Chooser::onPrintTouched},
    {"Instagram", &Chooser::onInstagramTouched},
    {"Postcard", &Chooser::onPostcardTouched},
    {"Partner Apps", &Chooser::onOpenInPhotoAppLinkTouched},
    {"Facebook", &Chooser::onFacebookTouched},
    {"Twitter", &Chooser::onTwitterTouched},
    {"Flickr", &Chooser::onFlickrTouched},
    {"Tumblr", &Chooser::onTumblrTouched},
};

std::shared_ptr<ui::Button> destinationButton(const ui::Rect& frame, const std::string& title)
{
    auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(18), ui::Color::white());
    button->setBackgroundImage(gfx::Image::named(kButtonImage));
    button->setTitleColor(ui::Color::gray(0.75f), ui::ControlStateHighlighted);
    return button;
}

}  // namespace

std::vector<std::shared_ptr<ui::Responder>> ImageServiceSelectViewController::buildInterface(ui::Responder* owner)
{
    auto* chooser = static_cast<Chooser*>(owner);
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    view->setBackgroundColor(ui::Color::gray(0, 0.5f));
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    const size_t rows = (std::size(kDestinations) + 1) / 2;
    const ui::Float cancelTop = kFirstRowTop + ui::Float(rows) * (kButtonHeight + kGap) + kGap / 2;
    const ui::Float height = cancelTop + kButtonHeight + kMargin;
    auto panel =
        std::make_shared<ui::View>(ui::Rect((1024 - kPanelWidth) / 2, (768 - height) / 2, kPanelWidth, height));
    panel->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                               ui::FlexibleBottomMargin);
    panel->setBackgroundColor(ui::Color::rgba(0.12f, 0.13f, 0.16f, 0.97f));
    panel->layer().setCornerRadius(14);
    panel->layer().setBorderWidth(1);
    panel->layer().setBorderColor(ui::Color::gray(1, 0.3f));
    view->addSubview(panel);
    panel->addSubview(ui::makeLabel(ui::Rect(kMargin, 20, kPanelWidth - 2 * kMargin, 32), "Share",
                                    ui::Font::boldSystemFont(24), ui::Color::white(), ui::TextAlignment::Center));

    for (size_t i = 0; i < std::size(kDestinations); ++i) {
        const ui::Rect frame(kMargin + ui::Float(i % 2) * (kButtonWidth + kGap),
                             kFirstRowTop + ui::Float(i / 2) * (kButtonHeight + kGap), kButtonWidth, kButtonHeight);
        auto button = destinationButton(frame, kDestinations[i].title);
        button->addTarget(chooser, kDestinations[i].action, ui::ControlEventTouchUpInside);
        panel->addSubview(button);
        chooser->buttons_.push_back(button);
    }
    auto cancel = destinationButton(ui::Rect(kMargin, cancelTop, kPanelWidth - 2 * kMargin, kButtonHeight), "Cancel");
    cancel->addTarget(chooser, &Chooser::onCancelTouched, ui::ControlEventTouchUpInside);
    panel->addSubview(cancel);

    chooser->setView(view);
    return {view};
}
