#include "KestrovaViewController/KestrovaMainInterface.h"

#include "KestrovaViewController/KestrovaAppDelegate.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "SquareImageMaker/SquareImageMakerControllerInterface.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Nib.h"
#include "uikit/Screen.h"
#include "uikit/ViewBuilders.h"
#include "uikit/Window.h"

#include "foundation/ApplicationName.h"
#include "foundation/Log.h"

#include <mutex>

namespace {

const ui::Color kToolbarColor = ui::Color::rgba(0.1f, 0.1f, 0.11f, 0.92f);
const ui::Color kStartColor = ui::Color::rgba(0.08f, 0.09f, 0.11f, 1);
const ui::Color kTitleColor = ui::Color::white();
const ui::Color kPopoverColor = ui::Color::rgba(0.24f, 0.25f, 0.28f, 0.97f);
const ui::Color kPopoverEdgeColor = ui::Color::gray(0.55f);

std::shared_ptr<ui::Button> toolbarButton(ui::View& parent, const ui::Rect& frame, const std::string& title,
                                          const std::string& label)
{
    auto button = ui::makeButton(frame, title, ui::Font::boldSystemFont(12), kTitleColor);
    button->setTitleColor(ui::Color::gray(0.45f), ui::ControlStateDisabled);
    button->setAccessibilityLabel(label);
    parent.addSubview(button);
    return button;
}

// A panel that drops down from the toolbar over whatever lies below (the
// toolbar's colour, the picture, the crop frame's darkened surroundings): a
// lighter plate with an edge keeps it a panel on each.
std::shared_ptr<ui::View> popoverPanel(const ui::Rect& frame, const std::string& label)
{
    auto panel = std::make_shared<ui::View>(frame);
    panel->setBackgroundColor(kPopoverColor);
    panel->setAccessibilityLabel(label);
    panel->layer().setCornerRadius(8);
    panel->layer().setBorderWidth(1);
    panel->layer().setBorderColor(kPopoverEdgeColor);
    return panel;
}

// A square start-screen button with its caption.
std::shared_ptr<ui::Button> startButton(ui::View& parent, ui::Float x, const std::string& title,
                                        const std::string& label)
{
    auto button = ui::makeButton(ui::Rect(x, 330, 110, 110), title, ui::Font::boldSystemFont(17), kTitleColor);
    button->setBackgroundColor(ui::Color::rgba(0.2f, 0.32f, 0.5f, 1));
    button->layer().setCornerRadius(12);
    button->setAccessibilityLabel(label);
    parent.addSubview(button);
    return button;
}

std::vector<std::shared_ptr<ui::Responder>> buildMainScreen(ui::Responder* owner)
{
    auto* controller = dynamic_cast<KestrovaViewController*>(owner);
    if (!controller) {
        fnd::log("the interface \"KestrovaViewController\" was loaded for another kind of owner");
        return {};
    }
    using C = KestrovaViewController;
    KestrovaViewController::Outlets o;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    root->setBackgroundColor(ui::Color::gray(0.16f));

    // The image area, left of the browser's side panel; the picture is fitted
    // below the top toolbar.
    o.v_result = std::make_shared<ui::View>(ui::Rect(0, 0, 760, 768));
    o.v_result->setBackgroundColor(ui::Color::clear());
    o.iv = std::make_shared<VTImageView>(ui::Rect(0, 0, 760, 768));
    o.iv->setAccessibilityLabel("picture");
    o.v_result->addSubview(o.iv);
    o.crosshairImageView = ui::makeImageView(ui::Rect(0, 0, 64, 64), "crosshair.png");
    o.crosshairImageView->setUserInteractionEnabled(false);
    root->addSubview(o.crosshairImageView);

    o.root_toolbar_up = std::make_shared<ui::View>(ui::Rect(0, 0, 760, 66));
    o.root_toolbar_up->setBackgroundColor(kToolbarColor);
    // Menu, Open and Undo stand apart by the same gap between their titles.
    toolbarButton(*o.root_toolbar_up, ui::Rect(4, 0, 44, 55), "Menu", "start menu")
        ->addTarget(controller, &C::on_btn_start_menu, ui::ControlEventTouchUpInside);
    // Open offers every source in the import panel; the photo album's and the
    // Documents list's popovers point at it (kOpenButtonFrame).
    toolbarButton(*o.root_toolbar_up, kOpenButtonFrame, "Open", "open photo")
        ->addTarget(controller, &C::importButtonTouch, ui::ControlEventTouchUpInside);
    o.undo_button = toolbarButton(*o.root_toolbar_up, ui::Rect(110, 0, 55, 55), "Undo", "undo");
    o.undo_button->addTarget(controller, &C::on_btn_undo, ui::ControlEventTouchUpInside);
    // The desktop's undo and redo keys press these buttons while they show
    // and are on.
    o.undo_button->setKeyEquivalent("Ctrl+Z");
    o.redo_button = toolbarButton(*o.root_toolbar_up, ui::Rect(170, 0, 55, 55), "Redo", "redo");
    o.redo_button->addTarget(controller, &C::on_btn_redo, ui::ControlEventTouchUpInside);
    o.redo_button->setKeyEquivalent("Ctrl+Shift+Z");
    o.redo_button->addKeyEquivalent("Ctrl+Y");
    toolbarButton(*o.root_toolbar_up, ui::Rect(260, 0, 55, 55), "Tools", "tools")
        ->addTarget(controller, &C::showTools, ui::ControlEventTouchUpInside);
    // The browser button slides the docked effect browser out and in again.
    toolbarButton(*o.root_toolbar_up, ui::Rect(330, 0, 60, 55), "Effects", "effects panel")
        ->addTarget(controller, &C::on_btn_side_panel, ui::ControlEventTouchUpInside);
    // The right-hand buttons end left of the docked browser (x 704), which
    // lies over the toolbar's end.
    toolbarButton(*o.root_toolbar_up, ui::Rect(540, 0, 55, 55), "Share", "share")
        ->addTarget(controller, &C::on_btn_save_result, ui::ControlEventTouchUpInside);
    o.promoBoardButton = toolbarButton(*o.root_toolbar_up, ui::Rect(600, 0, 55, 55), "News", "promotion");
    o.promoBoardButton->addTarget(controller, &C::onPromoBoardButtonTouched, ui::ControlEventTouchUpInside);
    // The print panel points at (692, 54), the print button's foot.
    toolbarButton(*o.root_toolbar_up, ui::Rect(660, 0, 40, 55), "Print", "print")
        ->addTarget(controller, &C::btnPrintTouch, ui::ControlEventTouchUpInside);
    root->addSubview(o.root_toolbar_up);

    // The tools popover opens over the toolbar's colour and, in the crop
    // mode, over the crop frame's darkened surroundings.
    o.customToolsPickerPopover = popoverPanel(ui::Rect(230, 60, 317, 64), "tools menu");
    toolbarButton(*o.customToolsPickerPopover, ui::Rect(8, 4, 70, 56), "Crop", "crop")
        ->addTarget(controller, &C::on_btn_crop, ui::ControlEventTouchUpInside);
    toolbarButton(*o.customToolsPickerPopover, ui::Rect(85, 4, 70, 56), "Rotate", "rotate")
        ->addTarget(controller, &C::on_btn_rotate, ui::ControlEventTouchUpInside);
    toolbarButton(*o.customToolsPickerPopover, ui::Rect(162, 4, 70, 56), "Adjust", "adjust")
        ->addTarget(controller, &C::on_btn_adjust, ui::ControlEventTouchUpInside);
    toolbarButton(*o.customToolsPickerPopover, ui::Rect(239, 4, 70, 56), "Resize", "resize")
        ->addTarget(controller, &C::changeResolutionImageClick, ui::ControlEventTouchUpInside);

    // The rotate tool's bottom panel: quarter turns and mirrors of the picture
    // at its left end, Done at its right end, as wide as the room the docked
    // browser leaves (KestrovaViewController::fitToolPanelBesideBrowser).
    o.rotate_toolbar = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 70));
    o.rotate_toolbar->setBackgroundColor(kToolbarColor);
    o.rotate_toolbar->setAccessibilityLabel("rotate panel");
    toolbarButton(*o.rotate_toolbar, ui::Rect(10, 8, 110, 54), "Rotate Left", "rotate left")
        ->addTarget(controller, &C::on_rotate_ccw_touched, ui::ControlEventTouchUpInside);
    toolbarButton(*o.rotate_toolbar, ui::Rect(130, 8, 110, 54), "Rotate Right", "rotate right")
        ->addTarget(controller, &C::on_rotate_cw_touched, ui::ControlEventTouchUpInside);
    toolbarButton(*o.rotate_toolbar, ui::Rect(260, 8, 110, 54), "Flip Horizontal", "flip horizontal")
        ->addTarget(controller, &C::on_flip_x_touched, ui::ControlEventTouchUpInside);
    toolbarButton(*o.rotate_toolbar, ui::Rect(380, 8, 110, 54), "Flip Vertical", "flip vertical")
        ->addTarget(controller, &C::on_flip_y_touched, ui::ControlEventTouchUpInside);
    auto rotateDone = controller->makeToolDoneButton(ui::Rect(1024 - 114, 10, 100, 50));
    rotateDone->setAutoresizingMask(ui::FlexibleLeftMargin);
    o.rotate_toolbar->addSubview(rotateDone);

    // The start view: its first subview holds what turns with the device.
    o.start_view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    o.start_view->setBackgroundColor(kStartColor);
    o.start_view_content = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    o.start_view_content->setBackgroundColor(ui::Color::clear());
    o.start_view->addSubview(o.start_view_content);
    ui::View& content = *o.start_view_content;
    content.addSubview(ui::makeLabel(ui::Rect(212, 180, 600, 80), std::string(fnd::kApplicationName),
                                     ui::Font::boldSystemFont(56), kTitleColor, ui::TextAlignment::Center));
    o.takePhotoButton = startButton(content, 41, "Camera", "camera");
    o.takePhotoButton->addTarget(controller, &C::takePhotoButtonTouch, ui::ControlEventTouchUpInside);
    o.libraryButton = startButton(content, 185, "Photos", "library");
    o.libraryButton->addTarget(controller, &C::on_btn_import_from_library, ui::ControlEventTouchUpInside);
    o.btnLoadFromClipboard = startButton(content, 329, "Clipboard", "clipboard");
    o.documentsButton = startButton(content, 473, "Documents", "documents");
    o.facebookButton = startButton(content, 617, "Facebook", "facebook");
    o.btnLoadFromClipboard->addTarget(controller, &C::loadFromPasteboard, ui::ControlEventTouchUpInside);
    o.documentsButton->addTarget(controller, &C::loadFromDocuments, ui::ControlEventTouchUpInside);
    o.facebookButton->addTarget(controller, &C::loadFromFB, ui::ControlEventTouchUpInside);
    o.backButton = toolbarButton(content, ui::Rect(41, 620, 130, 44), "Back to photo", "back");
    o.backButton->setHidden(true);
    o.backButton->addTarget(controller, &C::backButtonClick, ui::ControlEventTouchUpInside);
    o.optionsPanelView = std::make_shared<ui::View>(ui::Rect(41, 620, 300, 44));
    o.optionsPanelView->setBackgroundColor(ui::Color::clear());
    content.addSubview(o.optionsPanelView);
    o.recommendButton = toolbarButton(*o.optionsPanelView, ui::Rect(0, 0, 130, 44), "Recommend", "recommend");
    o.recommendButton->setHidden(true);
    o.recommendButton->addTarget(controller, &C::likeButtonClick, ui::ControlEventTouchUpInside);
    o.optionsButton = toolbarButton(*o.optionsPanelView, ui::Rect(150, 0, 130, 44), "Options", "options");
    o.optionsButton->addTarget(controller, &C::show_options, ui::ControlEventTouchUpInside);
    o.version_label = ui::makeLabel(ui::Rect(700, 730, 300, 24), "", ui::Font::systemFont(13), ui::Color::gray(0.6f),
                                    ui::TextAlignment::Right);
    content.addSubview(o.version_label);

    // The import panel drops down from the toolbar's Open, as a desktop
    // program's menu does, and offers every source a photo comes from. The
    // Documents list and Facebook close the panel themselves (Facebook only
    // once its consent is given); the album and the clipboard close it first.
    o.importImageView = popoverPanel(ui::Rect(8, 60, 250, 286), "import panel");
    auto importChoice = [&](int row, const std::string& title, const std::string& label) {
        // The last row, Cancel, stands a little apart from the sources.
        const ui::Float top = 8 + ui::Float(row) * 54 + (row == 4 ? 8 : 0);
        auto button = toolbarButton(*o.importImageView, ui::Rect(8, top, 234, 46), title, label);
        button->setBackgroundColor(ui::Color::rgba(1, 1, 1, 0.08f));
        button->layer().setCornerRadius(6);
        return button;
    };
    auto libraryImport = importChoice(0, "From Photo Albums", "import from the photo album");
    libraryImport->addTarget(controller, &C::cancelImportButtonTouch, ui::ControlEventTouchUpInside);
    libraryImport->addTarget(controller, &C::on_btn_import_from_library, ui::ControlEventTouchUpInside);
    importChoice(1, "From Documents", "import from documents")
        ->addTarget(controller, &C::loadFromDocuments, ui::ControlEventTouchUpInside);
    importChoice(2, "From Facebook", "import from facebook")
        ->addTarget(controller, &C::loadFromFB, ui::ControlEventTouchUpInside);
    auto clipboardImport = importChoice(3, "From Clipboard", "import from the clipboard");
    clipboardImport->addTarget(controller, &C::cancelImportButtonTouch, ui::ControlEventTouchUpInside);
    clipboardImport->addTarget(controller, &C::loadFromPasteboard, ui::ControlEventTouchUpInside);
    importChoice(4, "Cancel", "cancel import")
        ->addTarget(controller, &C::cancelImportButtonTouch, ui::ControlEventTouchUpInside);
    o.presetsActionSheetView = std::make_shared<ui::View>(ui::Rect(312, 250, 400, 260));
    o.presetsActionSheetView->setBackgroundColor(kToolbarColor);
    o.presetUploadingActivityView = std::make_shared<ui::View>(ui::Rect(412, 334, 200, 100));
    o.presetUploadingActivityView->setBackgroundColor(kToolbarColor);
    o.presetUploadingActivityView->setAlpha(0);
    root->addSubview(o.presetUploadingActivityView);

    // The waiting view covers the screen (or, non-blocking, the picture).
    o.waiting_view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    o.waiting_view->setBackgroundColor(ui::Color::gray(0, 0.45f));
    o.waiting_view->setAccessibilityLabel("waiting");
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter(ui::Point(380, 384));
    spinner->startAnimating();
    o.waiting_view->addSubview(spinner);

    controller->setView(root);
    controller->setOutlets(std::move(o));
    controller->buildCropPanels();
    return {root};
}

}  // namespace

void registerKestrovaInterfaces()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        ui::Nib::registerBuilder(std::string(KestrovaViewController::kInterfaceName), buildMainScreen);
        SelectPostProcessVC::registerInterfaces();
        registerSquareImageMakerControllerInterface();
    });
}

std::shared_ptr<KestrovaAppDelegate> loadMainWindow()
{
    registerKestrovaInterfaces();
    auto delegate = std::make_shared<KestrovaAppDelegate>();
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen().bounds());
    delegate->setWindow(std::move(window));
    // The controller becomes the window's root when the window is shown, so
    // its set-up runs after the launch has prepared the defaults.
    delegate->setViewController(std::make_shared<KestrovaViewController>());
    return delegate;
}
