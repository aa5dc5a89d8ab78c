// Set-up, the start screen, and the road by which a picked photo becomes the
// working image.

#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/KestrovaMainInterface.h"

#include "DeviceInfo/DeviceInfo.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "OptionsViewController/OptionsKeys.h"
#include "PostProcess/PostProcessGlobals.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"
#include "PostProcess/WorkingPhotoFile.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "ShareManager/VTShareManager.h"
#include "VTLocationManager/VTLocationManager.h"

#include "graphics/PhotoBackground.h"
#include "graphics/UIImage+VUZOptimizations.h"

#include "services/AssetsLibrary.h"
#include "services/ImagePickerController.h"
#include "uikit/Device.h"
#include "uikit/Screen.h"

#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace {

// One row of the device tables, by platform code.
struct DeviceLimits {
    int maxResolutionIndex;
    int defaultResolutionIndex;
    int loadingLimit;    // longer side, pixels; only sides strictly below load
    int workingMaximum;  // longer side, pixels
};

DeviceLimits limitsForPlatform(int code)
{
    switch (code) {
    case 1:
    case 2:
    case 5:
    case 6: return {4, 3, 2592, 2048};
    case 3:
    case 7: return {5, 4, 5194, 2048};
    case 9: return {7, 4, 10000, 2048};
    case 10: return {6, 4, 7000, 2592};
    default: return {6, 4, kComputerLoadingLimit, kComputerWorkingMaximum};
    }
}

// The start screen's button places in the row, by whether the camera and a
// clipboard image are there; the row as a whole is then centred under the
// title.
struct StartButtonPlaces {
    // A negative place: the button is hidden and stays. Facebook follows
    // Documents at the row's own spacing.
    ui::Float camera, library, clipboard, documents, facebook;
};

constexpr ui::Float kBackButtonOptionsPanelX = 181;
constexpr float kImageViewMaximumScale = 2.0f;

float longerSide(const gfx::ImageRef& image)
{
    const gfx::Size size = image->size();
    return std::max(size.width, size.height);
}

// Removes `key` from the property group `group` of image metadata, replacing
// the group by a copy without it.
void removeFromGroup(fnd::Value& metadata, std::string_view group, std::string_view key)
{
    const fnd::Value* properties = metadata.find(group);
    if (!properties || !properties->contains(key))
        return;
    fnd::Value stripped = *properties;
    stripped.remove(key);
    metadata.set(group, std::move(stripped));
}

void placeX(ui::Button* button, ui::Float x)
{
    if (!button || x < 0)
        return;
    ui::Rect frame = button->frame();
    frame.origin.x = x;
    button->setFrame(frame);
}

}  // namespace

KestrovaViewController::KestrovaViewController() : ZoomViewController(std::string(kInterfaceName)) {}

KestrovaViewController::~KestrovaViewController()
{
    cancelGeneratingPreview();
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    if (isViewLoaded())
        ui::Device::currentDevice().endGeneratingDeviceOrientationNotifications();
}

void KestrovaViewController::setOutlets(Outlets o)
{
    m_waiting_view = std::move(o.waiting_view);
    m_v_result = std::move(o.v_result);
    m_root_toolbar_up = std::move(o.root_toolbar_up);
    m_start_view = std::move(o.start_view);
    m_start_view_content = std::move(o.start_view_content);
    m_customToolsPickerPopover_ = std::move(o.customToolsPickerPopover);
    m_importImageView = std::move(o.importImageView);
    m_presetsActionSheetView = std::move(o.presetsActionSheetView);
    m_presetUploadingActivityView = std::move(o.presetUploadingActivityView);
    m_optionsPanelView = std::move(o.optionsPanelView);
    m_iv = std::move(o.iv);
    m_crosshairImageView = std::move(o.crosshairImageView);
    m_undo_button_ = std::move(o.undo_button);
    m_redo_button_ = std::move(o.redo_button);
    m_takePhotoButton = std::move(o.takePhotoButton);
    m_libraryButton = std::move(o.libraryButton);
    m_btnLoadFromClipboard = std::move(o.btnLoadFromClipboard);
    m_documentsButton = std::move(o.documentsButton);
    m_facebookButton = std::move(o.facebookButton);
    m_recommendButton = std::move(o.recommendButton);
    m_promoBoardButton = std::move(o.promoBoardButton);
    m_backButton = std::move(o.backButton);
    m_optionsButton = std::move(o.optionsButton);
    m_version_label_ = std::move(o.version_label);
    m_rotate_toolbar = std::move(o.rotate_toolbar);
    setControlled_view(m_iv);
}

// ---- device tables

int KestrovaViewController::maxResolutionIndexForCurrentDevice() const
{
    return limitsForPlatform(m_current_platform).maxResolutionIndex;
}
int KestrovaViewController::defaultResolutionIndex() const
{
    return limitsForPlatform(m_current_platform).defaultResolutionIndex;
}
int KestrovaViewController::maxLoadingResolutionForCurrentDevice() const
{
    return limitsForPlatform(m_current_platform).loadingLimit;
}
int KestrovaViewController::get_max_resolution() const { return limitsForPlatform(m_current_platform).workingMaximum; }

// ---- set-up

void KestrovaViewController::viewDidLoad()
{
    ZoomViewController::viewDidLoad();
    updatePromoBoardBadge();
    // The count is known only once the promotion client has loaded: the
    // badge follows every change the client announces.
    m_promoBoardCounterObservation = fnd::NotificationCenter::defaultCenter().observe(
        PMPromoBoardNotificationTableDelegate::kCounterNeedsUpdateNotification, nullptr,
        [weak = weakSelf<KestrovaViewController>()](const fnd::Notification&) {
            if (auto self = weak.lock())
                self->updateNotificationsCounterEventReceived();
        });

    m_picker = std::make_shared<svc::ImagePickerController>();
    m_picker->setDelegate(weakSelf<svc::ImagePickerControllerDelegate>());
    m_current_platform = DeviceInfo::platform();

    m_start_view_shown_first_time = true;
    m_selected_pp = nullptr;
    m_messages = std::make_unique<MessagesDB>();
    PostProcess::setScreenScale(ui::Screen::mainScreen().scale());
    buildCatalogue();

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    m_countOfLoadedImages = unsigned(std::max<int64_t>(0, defaults.integerForKey(kLoadedImagesCountKey)));
    if (defaults.objectForKey(kFirstLoadingAppKey).isNull()) {
        m_timeIntervalFirstLoadingApp = fnd::Date::now().timeIntervalSinceReferenceDate();
        defaults.setDouble(m_timeIntervalFirstLoadingApp, kFirstLoadingAppKey);
    } else {
        m_timeIntervalFirstLoadingApp = defaults.doubleForKey(kFirstLoadingAppKey);
    }
    load_favorites();
    gPreviewWidth = 640;
    gPreviewHeight = 480;

    const ui::ViewRef& root = view();
    root->addSubview(m_v_result);
    root->bringSubviewToFront(m_v_result.get());
    // The crosshair lies over the picture, and under every panel and toolbar.
    root->insertSubviewAbove(m_crosshairImageView, m_v_result.get());
    // The toolbars lie over the image area's edge and take their own touches.
    root->bringSubviewToFront(m_root_toolbar_up.get());
    m_select_pp_tab_index = unsigned(std::max<int64_t>(0, defaults.integerForKey(kSelectedTabKey)));
    showSelectPPViewControllerAnimated(false);
    root->addSubview(m_start_view);
    root->bringSubviewToFront(m_start_view.get());

    auto weak = weakSelf<KestrovaViewController>();
    m_orientationObservation = fnd::NotificationCenter::defaultCenter().observe(
        ui::kDeviceOrientationDidChangeNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->orientationDidChangeHandler(note);
        });
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    m_orientationDidChangeCount = 0;
    m_presetSharingProgressObservation = fnd::NotificationCenter::defaultCenter().observe(
        kPresetSharingProgressChangedNotification, nullptr, [weak](const fnd::Notification& note) {
            if (auto self = weak.lock())
                self->presetSharingProgressChanged(note);
        });

    moveOldSnapshotsAfterUpdate();
    reload_options();
    m_take_photo = false;

    m_iv->setScale_max(kImageViewMaximumScale);
    m_iv->setShadow_offset(ui::Size(3, 3));
    m_iv->setBackground_image(gfx::Image::named("MainBackground.png"));
    validateFitRect();

    const fnd::Value shortVersion = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    const fnd::Value bundleVersion = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    m_version_label_->setText(shortVersion.isString() ? "version " + shortVersion.string() + "." +
                                      (bundleVersion.isString() ? bundleVersion.string() : "")
                                                      : "");

    if (!show_ask_to_users()) {
        load_undo_values();
        restoreLastSession();
        show_start_menu();
    }
    // The toolbar's Undo and Redo follow the history from the start, also
    // when no session was restored.
    validateUndoRedoButtons();

    m_presetsActionSheetView->setAlpha(0);
    root->addSubview(m_presetsActionSheetView);
    m_importImageView->setAlpha(0);
    root->addSubview(m_importImageView);
    mode_cleanup();

    handlePasteboardButtonDisplay();
    coverAndRevealMainView();
    m_crosshairImageView->setAlpha(0);
}

void KestrovaViewController::buildCatalogue()
{
    auto catalogue = PostProcessCatalogue::build(this);
    if (!catalogue) {
        // Without its effects the editor still loads, shows and undoes photos.
        fnd::log("the effect catalogue could not be built: " + catalogue.error().localizedDescription());
        m_queries = std::make_unique<EffectListQueries>(Effects{});
        return;
    }
    m_catalogue = std::move(catalogue).value();
    setEffects(m_catalogue->effects());
    m_queries = std::make_unique<EffectListQueries>(m_catalogue->effects());
}

const std::shared_ptr<PP_SuperFilter>& KestrovaViewController::super_filter() const
{
    static const std::shared_ptr<PP_SuperFilter> none;
    return m_catalogue ? m_catalogue->superFilter() : none;
}

// Snapshots were kept in Documents by earlier versions; after an update they
// move to the Library folder, where the undo history looks for them.
void KestrovaViewController::moveOldSnapshotsAfterUpdate()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const fnd::Value version = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
    const std::optional<std::string> stored = defaults.stringForKey(kLastRunnedApplicatonVersionKey);
    const std::string current = version.isString() ? version.string() : std::string();
    if (stored && *stored == current)
        return;
    const std::string documents = ServiceUtils::appDocumentsDir();
    const std::string library = ServiceUtils::appLibraryDir();
    if (auto names = fnd::FileManager::contentsOfDirectory(documents)) {
        for (const std::string& name : *names) {
            if (snapshotIndexOfName(name) < 0)
                continue;
            const std::string target = fnd::Paths::appendingPathComponent(library, name);
            fnd::FileManager::removeItem(target);  // a stale one there must not stop the move
            if (auto moved = fnd::FileManager::moveItem(fnd::Paths::appendingPathComponent(documents, name), target);
                !moved)
                fnd::log("an old undo snapshot stayed in Documents: " + moved.error().localizedDescription());
        }
    }
    defaults.setObject(fnd::Value(current), kLastRunnedApplicatonVersionKey);
    defaults.synchronize();
}

void KestrovaViewController::restoreLastSession()
{
    if (m_cur_undo_img <= 0 || m_num_undo_imgs <= 0)
        return;
    // A snapshot kept from before photos were laid on their background.
    const gfx::ImageRef image = gfx::PhotoBackground::flattened(undo_get_image());
    if (!image)
        return;
    m_iv->setImage(image);
    PostProcess::global_clean();
    setSelected_image(image);
    validateUndoRedoButtons();
}

// A black cover over the whole screen fades away, so the screen appears at once.
void KestrovaViewController::coverAndRevealMainView()
{
    const ui::ViewRef& root = view();
    auto cover = std::make_shared<ui::View>(root->bounds());
    cover->setBackgroundColor(ui::Color::black());
    root->addSubview(cover);
    ui::View::beginAnimations(std::string(kestrova_animation::kRemoveContextView), cover.get());
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseOut);
    ui::View::setAnimationDuration(0.2);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    cover->setAlpha(0);
    ui::View::commitAnimations();
}

void KestrovaViewController::viewDidAppear(bool animated) { ZoomViewController::viewDidAppear(animated); }

void KestrovaViewController::didReceiveMemoryWarning()
{
    // The camera, the preset editor and the painter need what they hold.
    if (m_take_photo || m_tool == kToolPainting)
        return;
    ZoomViewController::didReceiveMemoryWarning();
}

bool KestrovaViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::LandscapeLeft ||
        orientation == ui::InterfaceOrientation::LandscapeRight;
}

unsigned KestrovaViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskLandscape;
}

// ---- options

void KestrovaViewController::reload_options()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    if (!defaults.objectForKey(OptionsViewControllerResolutionKey).isNull()) {
        m_resolution = int(defaults.integerForKey(OptionsViewControllerResolutionKey));
        if (m_resolution > maxResolutionIndexForCurrentDevice()) {
            m_resolution = maxResolutionIndexForCurrentDevice();
            defaults.setInteger(m_resolution, OptionsViewControllerResolutionKey);
            defaults.synchronize();
        }
    } else {
        m_resolution = defaultResolutionIndex();
    }
    m_show_amazing_facts = defaults.boolForKey(OptionsViewControllerAmazingFactsKey);
    m_start_app_with_load_image = defaults.boolForKey(OptionsViewControllerStartAppWithKey);
    m_showSquareCrop = defaults.boolForKey(OptionsViewControllerShowSqareCropKey);
}

// ---- the start screen

void KestrovaViewController::show_start_menu()
{
    if (fnd::UserDefaults::standard().boolForKey(OptionsViewControllerStartAppWithKey) &&
        m_start_view_shown_first_time) {
        fnd::RunLoop::main().performAfterDelay(0.3, weakSelf<KestrovaViewController>(),
                                               [](KestrovaViewController& c) { c.on_btn_import_from_library(); });
        m_start_view_shown_first_time = false;
        return;
    }
    validateRecommendAndWanstMore();
    m_start_view_shown_first_time = false;
    ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
    m_orientationDidChangeCount = 0;
}

void KestrovaViewController::validateRecommendAndWanstMore()
{
    if (m_countOfLaunchesApp <= 0 || !m_recommendButton || !m_recommendButton->isHidden() ||
        fnd::Date::now().timeIntervalSinceReferenceDate() <= m_timeIntervalFirstLoadingApp)
        return;
    m_recommendButton->setAlpha(0);
    m_recommendButton->setHidden(false);
    ui::View::beginAnimations();
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDuration(0.5);
    m_recommendButton->setAlpha(1);
    ui::View::commitAnimations();
}

void KestrovaViewController::go_to_main_menu()
{
    const ui::ViewRef& root = view();
    root->bringSubviewToFront(m_start_view.get());
    m_start_view->setAlpha(0);
    handlePasteboardButtonDisplay();
    ui::View::beginAnimations(std::string(kestrova_animation::kGoToMainMenu));
    ui::View::setAnimationDuration(0.5);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&KestrovaViewController::animationDidStop);
    m_start_view->setAlpha(1);
    ui::View::commitAnimations();
    show_start_menu();
}

void KestrovaViewController::orientationDidChangeHandler(const fnd::Notification& /*notification*/)
{
    ++m_orientationDidChangeCount;
    if (!ui::isLandscape(ui::Device::currentDevice().orientation()))
        return;
    if (m_recommendButton)
        m_recommendButton->setAlpha(1);
    if (!m_start_view_content)
        return;
    ui::View::beginAnimations(std::string(kestrova_animation::kStartViewRotation));
    ui::View::setAnimationDuration(0.3);
    m_start_view_content->setTransform(ui::AffineTransform::identity());
    ui::View::commitAnimations();
}

void KestrovaViewController::handlePasteboardButtonDisplay()
{
    placeStartButtons();
    askWhetherPasteboardHasImage();
}

void KestrovaViewController::placeStartButtons()
{
    const bool camera =
        svc::ImagePickerController::isSourceTypeAvailable(svc::ImagePickerController::SourceType::Camera);
    const bool clipboard = m_pasteboardHasImage;
    m_takePhotoButton->setHidden(!camera);
    m_btnLoadFromClipboard->setHidden(!clipboard);
    StartButtonPlaces places{};
    if (camera && clipboard)
        places = {41, 185, 329, 473, 617};
    else if (clipboard)
        places = {-1, 106, 258, 408, 558};
    else if (camera)
        places = {106, 258, -1, 408, 558};
    else
        places = {-1, 185, -1, 343, 501};
    // The places keep their spacing; the row moves to stand centred under
    // the title, which is centred on the screen.
    const ui::Float width = m_libraryButton->frame().width();
    ui::Float rowStart = places.library, rowEnd = places.library + width;
    for (const ui::Float x : {places.camera, places.clipboard, places.documents, places.facebook})
        if (x >= 0) {
            rowStart = std::min(rowStart, x);
            rowEnd = std::max(rowEnd, x + width);
        }
    const ui::Float shift = std::round(m_start_view_content->bounds().midX() - (rowStart + rowEnd) / 2);
    auto placed = [shift](ui::Float x) { return x < 0 ? x : x + shift; };
    placeX(m_takePhotoButton.get(), placed(places.camera));
    placeX(m_libraryButton.get(), placed(places.library));
    placeX(m_btnLoadFromClipboard.get(), placed(places.clipboard));
    placeX(m_documentsButton.get(), placed(places.documents));
    placeX(m_facebookButton.get(), placed(places.facebook));
}

// ---- camera and photo library

void KestrovaViewController::takePhotoButtonTouch()
{
    if (!svc::ImagePickerController::isSourceTypeAvailable(svc::ImagePickerController::SourceType::Camera)) {
        ui::AlertView::create("Sorry",
                              "Photo camera is not available on this device. Anyway, you can use pictures from "
                              "your Photo Albums.",
                              {}, "OK")
            ->show();
        return;
    }
    m_fhotoFrom = kFromCamera;
    m_picker->setSourceType(svc::ImagePickerController::SourceType::Camera);
    m_picker->setAllowsEditing(false);
    m_take_photo = true;
    presentModalViewController(m_picker, true);
}

void KestrovaViewController::on_btn_import_from_library()
{
    if (!isSquareImageMakerShowing())
        hideStartViewAnimated(true);
    if (!svc::ImagePickerController::isSourceTypeAvailable(svc::ImagePickerController::SourceType::PhotoLibrary))
        return;
    m_fhotoFrom = kFromLibrary;
    dismissPhotoPopover(false);
    m_picker->setSourceType(svc::ImagePickerController::SourceType::PhotoLibrary);
    m_picker->setAllowsEditing(false);
    m_picker->setDelegate(weakSelf<svc::ImagePickerControllerDelegate>());
    m_take_photo = false;
    m_photoPickerPopover = std::make_shared<LMPopoverController>(m_picker);
    m_photoPickerPopover->setDelegate(weakSelf<ui::PopoverControllerDelegate>());
    m_photoPickerPopover->presentPopoverFromRect(kOpenButtonFrame, view().get(), ui::PopoverArrowDirectionUp, true);
}

void KestrovaViewController::dismissPhotoPopover(bool animated)
{
    if (!m_photoPickerPopover)
        return;
    m_photoPickerPopover->dismissPopoverAnimated(animated);
    m_photoPickerPopover = nullptr;
}

void KestrovaViewController::imagePickerControllerDidCancel(svc::ImagePickerController& picker)
{
    // The library's picker sits in the photo popover: its Cancel closes it
    // as a touch outside does. The camera's is presented modally.
    if (m_photoPickerPopover && m_photoPickerPopover->contentViewController().get() == &picker) {
        dismissPhotoPopover(true);
        photoPopoverClosed();
        return;
    }
    dismissModalViewControllerAnimated(true);
    show_start_menu();
}

void KestrovaViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    if (&popover != m_photoPickerPopover.get())
        return;
    m_photoPickerPopover = nullptr;
    photoPopoverClosed();
}

void KestrovaViewController::photoPopoverClosed()
{
    if (!m_selected_image)
        go_to_main_menu();
}

void KestrovaViewController::imagePickerController(svc::ImagePickerController& /*picker*/,
                                                   const svc::ImagePickerInfo& info)
{
    if (!info.originalImage && info.originalImageFile.empty()) {
        showCantOpenImageAlert();
        return;
    }
    askBeforeReplacingPhoto([info](KestrovaViewController& c) { c.loadPickedPhoto(info); });
}

void KestrovaViewController::loadPickedPhoto(const svc::ImagePickerInfo& info)
{
    if (info.originalImage)
        loadImage(info.originalImage, true);
    else
        loadImageFile(info.originalImageFile);
    if (info.referenceURL) {
        auto weak = weakSelf<KestrovaViewController>();
        svc::AssetsLibrary().assetForURL(
            *info.referenceURL,
            [weak](std::shared_ptr<svc::Asset> asset) {
                auto self = weak.lock();
                if (!self || !asset)
                    return;
                self->m_metadataForCurrentImage = asset->defaultRepresentation().metadata();
                self->stripOrientationDataFromMetadata();
                self->giveMetadataToShareManager();
            },
            [](const fnd::Error& error) { fnd::log("booya, cant get image - " + error.localizedDescription()); });
    }
    m_metadataForCurrentImage = info.mediaMetadata;
    stripOrientationDataFromMetadata();
    giveMetadataToShareManager();
    if (m_metadataForCurrentImage.isNull())
        return;
    if (m_fhotoFrom == kFromCamera)
        addLocationToMetadata();
}

// A camera shot gets the position, when the user allows it and one is known.
void KestrovaViewController::addLocationToMetadata()
{
    fnd::RunLoop::main().runFor(0.1);
    if (!fnd::UserDefaults::standard().boolForKey(OptionsViewControllerSaveImageLocationKey))
        return;
    const std::shared_ptr<VTLocationManager> locations = VTLocationManager::sharedManager();
    const std::optional<svc::Location> location = locations->obtainCurrentLocation();
    locations->stopUpdatingLocation();
    if (!location)
        return;
    fnd::Value metadata = m_metadataForCurrentImage;
    metadata.set("{GPS}", VTLocationManager::gpsMetadataItemFromLocation(*location));
    m_metadataForCurrentImage = std::move(metadata);
    stripOrientationDataFromMetadata();
    giveMetadataToShareManager();
}

void KestrovaViewController::giveMetadataToShareManager()
{
    VTShareManager::defaultManager()->setMetadataForCurrentImage(m_metadataForCurrentImage);
}

// ---- metadata

void KestrovaViewController::stripOrientationDataFromMetadata()
{
    if (!m_metadataForCurrentImage.isDictionary())
        return;
    removeFromGroup(m_metadataForCurrentImage, "{TIFF}", "Orientation");
    m_metadataForCurrentImage.remove("Orientation");
}

void KestrovaViewController::stripJPEGProgressiveFormatTagFromMetadata()
{
    if (m_metadataForCurrentImage.isDictionary())
        removeFromGroup(m_metadataForCurrentImage, "{JFIF}", "IsProgressive");
}

// ---- loading

void KestrovaViewController::exitSelectedPreview()
{
    if (m_selected_pp)
        m_selected_pp->on_preview_exit();
}

void KestrovaViewController::prepareForLoad()
{
    cancelGeneratingPreview();
    exitSelectedPreview();
    PostProcess::global_clean();
    dismissPhotoPopover(true);
    // A file still decoding for an earlier pick is superseded.
    ++m_photoFileLoads;
}

void KestrovaViewController::loadImage(const gfx::ImageRef& image, bool withWaitingView)
{
    prepareForLoad();
    if (withWaitingView && m_waiting_view->superview() != view().get()) {
        showWaitingWithBlockControls(true);
        fnd::RunLoop::main().performAfterDelay(
            0, weakSelf<KestrovaViewController>(),
            [image](KestrovaViewController& c) { c.continueDidFinishPicker(image); });
        return;
    }
    continueDidFinishPicker(image);
}

// A library file is decoded off the main thread, at the smallest scale that
// covers the working size (a photo may hold many times its pixels), while
// the waiting view turns; the result comes back to the main loop.
void KestrovaViewController::loadImageFile(const std::string& path)
{
    prepareForLoad();
    showWaitingWithBlockControls(true);
    const unsigned load = m_photoFileLoads;
    const int loadingLimit = maxLoadingResolutionForCurrentDevice();
    const int workingMaximum = get_max_resolution();
    fnd::DispatchQueue::global()->async(
        [weak = weakSelf<KestrovaViewController>(), path, loadingLimit, workingMaximum, load] {
            auto loaded =
                std::make_shared<fnd::Result<gfx::ImageRef>>(loadWorkingPhotoFile(path, loadingLimit, workingMaximum));
            fnd::RunLoop::main().post([weak, loaded, load] {
                if (auto self = weak.lock())
                    self->finishLoadingImageFile(*loaded, load);
            });
        });
}

void KestrovaViewController::finishLoadingImageFile(const fnd::Result<gfx::ImageRef>& loaded, unsigned load)
{
    if (load != m_photoFileLoads)
        return;
    if (loaded) {
        installLoadedPhoto(*loaded);
        return;
    }
    fnd::log("photo not loaded: " + loaded.error().localizedDescription());
    if (loaded.error().code == WorkingPhotoTooLargeError) {
        ServiceUtils::displayOKAlert("", kWorkingPhotoTooLargeMessage);
        installLoadedPhoto(nullptr);
        return;
    }
    // A file that cannot be read changes nothing (the drawing mask stays).
    showCantOpenImageAlert();
    endLoadWaiting();
}

void KestrovaViewController::continueDidFinishPicker(const gfx::ImageRef& picked)
{
    gfx::ImageRef image = picked;
    if (image && longerSide(image) < float(maxLoadingResolutionForCurrentDevice())) {
        const int target = std::min(int(longerSide(image)), get_max_resolution());
        if (m_fhotoFrom != kFromSquareMaker)
            image = scaleAndRotateImage(image, float(target), float(target));
        if (!image)
            ServiceUtils::displayOKAlert("", kWorkingPhotoTooLargeMessage);
    } else if (image) {
        // Too large for the device: say so rather than drop it without a word.
        ServiceUtils::displayOKAlert("", kWorkingPhotoTooLargeMessage);
        image = nullptr;
    }
    installLoadedPhoto(image);
}

void KestrovaViewController::installLoadedPhoto(const gfx::ImageRef& loaded)
{
    // Laid on its background here, once: every later step (the screen, the
    // snapshots, the effects, each destination) then sees the same pixels.
    const gfx::ImageRef image = gfx::PhotoBackground::flattened(loaded);
    if (loaded && !image)
        ServiceUtils::displayOKAlert("", kWorkingPhotoTooLargeMessage);
    _removeDrawingMask();
    if (presentedViewController())
        dismissModalViewControllerAnimated(true);
    if (image) {
        m_v_result->setHidden(false);
        reload_options();
        const bool offerSquare =
            m_fhotoFrom == kFromCamera || m_fhotoFrom == kFromLibrary || m_fhotoFrom == kFromDocuments;
        if (offerSquare && m_showSquareCrop)
            fadeInSquareImageMaker(image);
        else
            installWorkingImage(image);
    }
    endLoadWaiting();
}

void KestrovaViewController::endLoadWaiting()
{
    m_waiting_view->setFrame(ui::Rect(0, 0, 1024, 768));
    hideWaiting();
    m_take_photo = false;
}

void KestrovaViewController::fadeInSquareImageMaker(const gfx::ImageRef& image)
{
    m_squareImageMakerController = std::make_shared<SquareImageMakerController>(image);
    m_squareImageMakerController->setDelegate(weakSelf<SquareImageMakerControllerDelegate>());
    hideStartViewAnimated(false);
    const ui::ViewRef& squareView = m_squareImageMakerController->view();
    squareView->setAlpha(0);
    view()->addSubview(squareView);
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(0.5);
    squareView->setAlpha(1);
    ui::View::commitAnimations();
}

void KestrovaViewController::installWorkingImage(const gfx::ImageRef& image)
{
    m_iv->setImage(image);
    if (m_fhotoFrom != kFromSquareMaker)
        undo_reset();
    PostProcess::global_clean();
    cancelGeneratingPreview();
    exitSelectedPreview();
    setSelected_image(image);
    CustomPresetsManager::sharedCustomPresetsManager().pushEffect(nullptr, unsigned(m_cur_undo_img + 1));
    undo_save_image(m_selected_image);
    hideStartViewAnimated(false);
    ++m_countOfLoadedImages;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(m_countOfLoadedImages, kLoadedImagesCountKey);
    defaults.synchronize();
}

// ---- the working image

void KestrovaViewController::setSelected_image(const gfx::ImageRef& image)
{
    if (m_backButton && m_backButton->isHidden()) {
        m_backButton->setHidden(false);
        if (m_optionsPanelView) {
            ui::Rect frame = m_optionsPanelView->frame();
            frame.origin.x = kBackButtonOptionsPanelX;
            m_optionsPanelView->setFrame(frame);
        }
    }
    if (image == m_selected_image)
        return;
    m_selected_image = image;
    if (m_tool == kToolPreview) {
        setTool(kToolNone);
        validateCrosshair(nullptr);
    }
}

unsigned KestrovaViewController::currentVersionIndex()
{
    if (m_current_version_index == 0)
        m_current_version_index = DeviceInfo::currentVersionIndex();
    return m_current_version_index;
}

gfx::ImageRef KestrovaViewController::smallSelectedImage()
{
    if (m_small_selected_image)
        return m_small_selected_image;
    if (m_selected_image && currentVersionIndex() > 39999 && longerSide(m_selected_image) > 480)
        m_small_selected_image = scaleAndRotateImage(m_selected_image, 480, 480);
    return m_small_selected_image;
}

gfx::ImageRef KestrovaViewController::scaleAndRotateImage(const gfx::ImageRef& image, float height, float width)
{
    return UIImageVUZOptimizations::scaleAndRotateImage(image, height, width);
}
