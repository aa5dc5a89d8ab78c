#include "FileListWPreview/DocumentsHelpViewController.h"

#include "uikit/Nib.h"
#include "uikit/ViewBuilders.h"

#include "foundation/Paths.h"

// The interface "DocumentsHelpViewController": over the list's 320-point
// wide view, a panel at the top holding a strip of two 320-point pages (each
// a few lines of text) and the "Back", "Next" and "Close" buttons below it.
namespace {

constexpr ui::Float kPanelHeight = 260;
constexpr ui::Float kPageHeight = 200;

std::shared_ptr<ui::View> makePage(ui::Float x, const std::string& text)
{
    auto page = std::make_shared<ui::View>(ui::Rect(x, 0, DocumentsHelpViewController::kPageWidth, kPageHeight));
    auto label = ui::makeLabel(ui::Rect(16, 12, 288, kPageHeight - 24), text, ui::Font::systemFont(15),
                               ui::Color::white(), ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    page->addSubview(label);
    return page;
}

std::vector<std::shared_ptr<ui::Responder>> buildHelpOverlay(ui::Responder* owner)
{
    auto* controller = dynamic_cast<DocumentsHelpViewController*>(owner);
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 480));
    root->setBackgroundColor(ui::Color::clear());

    auto panel = std::make_shared<ui::View>(ui::Rect(0, 0, 320, kPanelHeight));
    panel->setBackgroundColor(ui::Color::gray(0.15f, 0.95f));
    panel->setClipsToBounds(true);
    auto strip = std::make_shared<ui::View>(ui::Rect(0, 0, 2 * DocumentsHelpViewController::kPageWidth, kPageHeight));
    strip->addSubview(
        makePage(0, "Copy your photos into the Documents folder of Kestrova:\n" + fnd::Paths::documentsDirectory()));
    strip->addSubview(makePage(DocumentsHelpViewController::kPageWidth,
                               "JPEG, PNG, GIF and BMP pictures dropped there appear in this list within a few "
                               "seconds. Tap one to open it; swipe across a row to delete the file."));
    panel->addSubview(strip);

    auto back = ui::makeButton(ui::Rect(10, 210, 90, 40), "Back", ui::Font::boldSystemFont(15), ui::Color::white());
    auto close = ui::makeButton(ui::Rect(115, 210, 90, 40), "Close", ui::Font::boldSystemFont(15), ui::Color::white());
    auto next = ui::makeButton(ui::Rect(220, 210, 90, 40), "Next", ui::Font::boldSystemFont(15), ui::Color::white());
    for (const auto& button : {back, close, next})
        panel->addSubview(button);
    root->addSubview(panel);

    if (controller) {
        back->addTarget(controller, &DocumentsHelpViewController::backButtonClick, ui::ControlEventTouchUpInside);
        next->addTarget(controller, &DocumentsHelpViewController::nextButtonClick, ui::ControlEventTouchUpInside);
        close->addTarget(controller, &DocumentsHelpViewController::closeButtonClick, ui::ControlEventTouchUpInside);
        controller->setView(root);
        controller->setMovebleView(panel);
        controller->setHelpMovebleView(strip);
        controller->setNextButton(next);
        controller->setBackButton(back);
    }
    return {root};
}

}  // namespace

void registerDocumentsHelpViewControllerInterface()
{
    if (!ui::Nib::exists(DocumentsHelpViewController::kInterfaceName))
        ui::Nib::registerBuilder(DocumentsHelpViewController::kInterfaceName, buildHelpOverlay);
}
