#pragma once

#include "KestrovaViewController/EffectFavourites.h"
#include "KestrovaViewController/EffectListQueries.h"

#include "AmazingFacts/MessagesDB.h"
#include "Controls/LMPopoverController.h"
#include "FileListWPreview/DocumentsViewController.h"
#include "FileListWPreview/FileListViewController.h"
#include "ImageEditorViewController/FilterPreviewVCDelegate.h"
#include "ImageEditorViewController/ImageEditorViewControllerDelegate.h"
#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"
#include "ImageView/VTImageView.h"
#include "LikeViewController/LikeViewController.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewControllerDelegate.h"
#include "OptionsViewController/OptionsViewControllerDelegate.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PromoboardSDK/views/PMNotificationBadge.h"
#include "Select-PP-Categories-Presets/EditPresetViewController.h"
#include "Select-PP-Categories-Presets/PresetActivityPanelHost.h"
#include "Select-PP-Categories-Presets/PresetsLoadViewController.h"
#include "Select-PP-Categories-Presets/PresetsShareViewController.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVCOwner.h"
#include "SquareImageMaker/SquareImageMakerController.h"
#include "ZoomViewController/ZoomViewController.h"

#include "services/ImagePickerController.h"
#include "services/MailComposeViewController.h"
#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/IndexPath.h"
#include "uikit/Label.h"
#include "uikit/NavigationController.h"
#include "uikit/PopoverController.h"

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"
#include "foundation/Value.h"
#include "graphics/Image.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CropView;
class FilterPreviewVC;
class GLPaintingViewController;
class KestrovaHandOffDelegate;
class MenuDismissLayer;
class PP_SuperFilter;
class StepRestoreCover;
class SuperFilterPreviewVC;
class VTNumericKeyboardWithControlsViewController;
namespace ui {
class ProgressView;
}

// User-default keys of the main screen.
inline constexpr std::string_view kLoadedImagesCountKey = "KestrovaViewControllerLoadedImagesCount";
inline constexpr std::string_view kFirstLoadingAppKey = "KestrovaViewControllerFirstLoadingApp";
// Spelled as designed: a user's file already holds it.
inline constexpr std::string_view kLastRunnedApplicatonVersionKey = "LastRunnedApplicatonVersion";
inline constexpr std::string_view kSelectedTabKey = "selected_tab";
inline constexpr std::string_view kNumUndoImgsKey = "num_undo_imgs";
inline constexpr std::string_view kCurUndoImgKey = "cur_undo_img";
inline constexpr std::string_view kNumRunsKey = "num_runs";
// Posted (object: the controller) when the device was shaken.
inline constexpr std::string_view kKestrovaViewShakeEndedNotification = "KestrovaViewShakeEnded";
// What the clipboard import says when the clipboard holds no picture.
inline constexpr std::string_view kClipboardHasNoImageTitle = "Can\u2019t load an image from the clipboard";
inline constexpr std::string_view kClipboardHasNoImageMessage = "The clipboard holds no image. Copy an image first.";

// Names of the controller's animations, which the one dispatcher finishes.
namespace kestrova_animation {
inline constexpr std::string_view kRemovePreviewApply = "remove_preview_apply";
inline constexpr std::string_view kRemovePreview = "remove_preview";
inline constexpr std::string_view kSelectPPCancel = "on_btn_select_pp_cancel";
inline constexpr std::string_view kProcessingBegin = "KestrovaViewShowCustomProcessingBegining";
inline constexpr std::string_view kProcessingFinish = "KestrovaViewShowCustomProcessingFinish";
inline constexpr std::string_view kHidingBottomToolbar = "KestrovaViewControllerHidingBottomToolbar";
inline constexpr std::string_view kCloseImageServiceView = "KestrovaViewControllerCloseImageServiceView";
inline constexpr std::string_view kShowTools = "KestrovaViewControllerShowToolsAnimation";
inline constexpr std::string_view kCloseTools = "KestrovaViewControllerCloseToolsAnimation";
inline constexpr std::string_view kRemoveCropView = "KestrovaViewControllerRemoveCropViewAnimation";
inline constexpr std::string_view kCropProportionsClose = "KestrovaViewControllerCropProportionsCloseAnimation";
inline constexpr std::string_view kRotateImage = "KestrovaViewControllerRotateImageAnimation";
inline constexpr std::string_view kRemoveContextView = "RemoveContextViewAnimation";
inline constexpr std::string_view kGoToMainMenu = "KestrovaViewGoToMainMenuAnimationDidFinish";
inline constexpr std::string_view kStartViewRotation = "StartViewRotation";
inline constexpr std::string_view kCrosshair = "CrosshairAnimation";
}  // namespace kestrova_animation

// The main screen: the one root controller of the application. It owns the
// effect catalogue, the working image with its undo snapshots, the effect
// browser and the screen's chrome, and answers the browser, the lists, the
// effects and the preset screens as their owner. Its views come from the
// interface "KestrovaViewController" (KestrovaMainInterface.h). Main thread
// only.
class KestrovaViewController : public ZoomViewController,
                               public EffectFavourites,
                               public SelectPostProcessVCOwner,
                               public PresetActivityPanelHost,
                               public PresetsLoadViewControllerDelegate,
                               public EditPresetViewControllerDelegate,
                               public PresetsShareViewControllerDelegate,
                               public ui::AlertViewDelegate,
                               public svc::ImagePickerControllerDelegate,
                               public ui::PopoverControllerDelegate,
                               public SquareImageMakerControllerDelegate,
                               public FilterPreviewVCDelegate,
                               public VTNumericKeyboardWithControlsViewControllerDelegate,
                               public OptionsViewControllerDelegate,
                               public ui::NavigationControllerDelegate,
                               public FileListViewControllerDelegate,
                               public DocumentsViewControllerDelegate,
                               public LikeViewControllerDelegate,
                               public ImageEditorViewControllerDelegate {
public:
    using Effects = SelectPostProcessVCOwner::Effects;
    static constexpr std::string_view kInterfaceName = "KestrovaViewController";

    // Where a photo being loaded comes from (m_fhotoFrom).
    enum PhotoSource : int {
        kFromCamera = 0,
        kFromLibrary = 1,
        kFromDocuments = 2,
        kFromFacebook = 4,
        kFromSquareMaker = 5,
        kFromClipboard = 6,
    };
    // Tool modes (tool()).
    enum Tool : int {
        kToolNone = 0,
        kToolRotate = 1,
        kToolCrop = 2,
        kToolResize = 3,
        kToolPreview = 4,
        kToolPainting = 5,
        kToolAdjust = 6
    };

    KestrovaViewController();
    ~KestrovaViewController() override;

    // ======== Set-up, the start screen and the working image
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // The device tables, by the platform code read at set-up.
    int maxResolutionIndexForCurrentDevice() const;
    int defaultResolutionIndex() const;
    int maxLoadingResolutionForCurrentDevice() const;
    int get_max_resolution() const;

    void reload_options();
    void show_start_menu();
    void go_to_main_menu();
    void on_btn_start_menu() { go_to_main_menu(); }
    void validateRecommendAndWanstMore();
    // Places the start buttons at once, with what is known of the clipboard,
    // and asks the clipboard again: its owner may be slow to answer, and the
    // Clipboard button follows when it has.
    void handlePasteboardButtonDisplay();
    void placeStartButtons();
    void orientationDidChangeHandler(const fnd::Notification& notification);

    void takePhotoButtonTouch();
    void on_btn_import_from_library();
    void imagePickerController(svc::ImagePickerController& picker, const svc::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(svc::ImagePickerController& picker) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    void loadImage(const gfx::ImageRef& image, bool withWaitingView);
    void continueDidFinishPicker(const gfx::ImageRef& image);
    void stripOrientationDataFromMetadata();
    void stripJPEGProgressiveFormatTagFromMetadata();

    void setSelected_image(const gfx::ImageRef& image);
    const gfx::ImageRef& selected_image() const { return m_selected_image; }
    const gfx::ImageRef& get_selected_image() const { return m_selected_image; }
    gfx::ImageRef smallSelectedImage();
    unsigned currentVersionIndex();
    static gfx::ImageRef scaleAndRotateImage(const gfx::ImageRef& image, float height, float width);

    const fnd::Value& metadataForCurrentImage() const { return m_metadataForCurrentImage; }
    void setMetadataForCurrentImage(fnd::Value metadata) { m_metadataForCurrentImage = std::move(metadata); }
    int countOfLaunchesApp() const { return m_countOfLaunchesApp; }
    void setCountOfLaunchesApp(int count) { m_countOfLaunchesApp = count; }
    int orientationDidChangeCount() const { return m_orientationDidChangeCount; }
    void setOrientationDidChangeCount(int count) { m_orientationDidChangeCount = count; }
    const std::shared_ptr<svc::ImagePickerController>& picker() const { return m_picker; }
    int fhotoFrom() const { return m_fhotoFrom; }
    unsigned countOfLoadedImages() const { return m_countOfLoadedImages; }
    int resolution() const { return m_resolution; }
    const PostProcessCatalogue* catalogue() const { return m_catalogue ? &*m_catalogue : nullptr; }
    const std::shared_ptr<PP_SuperFilter>& super_filter() const;

    // ======== Undo snapshots
    static std::string undo_get_image_path(int n);
    // The index of a snapshot file's name ("undo_N.dat"), or -1 for any other name.
    static int snapshotIndexOfName(std::string_view name);
    // Writes the next snapshot; false (with the message shown, the counters
    // kept) when the file could not be written.
    bool undo_save_image(const gfx::ImageRef& image);
    void undo_reset();
    gfx::ImageRef undo_get_image() const;
    gfx::ImageRef originalImage() override;
    void save_undo_values();
    void load_undo_values();
    void validateUndoRedoButtons();
    void on_btn_undo();
    void on_btn_redo();
    void do_undo();
    void do_redo();
    void do_undo_bkg();
    int cur_undo_img() const { return m_cur_undo_img; }
    // From a press of Undo or Redo until its snapshot is on screen.
    bool isRestoringStep() const { return m_undo_lock || m_redo_lock; }
    int num_undo_imgs() const { return m_num_undo_imgs; }

    // ======== The edited photo: whether opening another would throw work away
    // The history holds a step after the photo as loaded, and the working
    // image was neither saved nor shared since it became the working image.
    bool hasUnkeptEdits() const;
    // Every new photo, from whatever source, comes here before anything of
    // the working one changes: with unkept edits the user is asked first,
    // and `load` runs only on Discard (at once without such edits); Cancel
    // closes the source and keeps the photo with its history.
    void askBeforeReplacingPhoto(std::function<void(KestrovaViewController&)> load);
    // The chooser's destination kept `image` (saved or shared it).
    void imageServiceSelectViewControllerDidKeepImage(const gfx::ImageRef& image);

    // ======== Rate prompt
    bool show_ask_to_users();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    void rate_app();
    void reset_num_runs();
    void restore_state();
    // Questions an earlier start screen asked and nothing asks now; the answer
    // handler still knows them. Any button but the cancel one acts: the
    // restore question reinstalls the current snapshot, the exit question goes
    // back to the start menu, the notice only closes.
    enum class DormantAlert { RestoreState, ExitToMenu, Information };
    void setDormantAlert(DormantAlert kind, std::shared_ptr<ui::AlertView> alert);

    // ======== Chrome
    void showWaitingWithBlockControls(bool block);
    void hideWaiting();
    void enableInteraction();
    void showActivityIndicator();
    void hideActivityIndicator();
    // Lays the image area out for the docked browser's presence, then fits
    // the photo's rectangle into what the panels leave.
    void validateFitRect();
    void layOutImageArea();
    // Narrows or widens a geometry tool's bottom panel to the room the
    // docked browser leaves; its controls follow their autoresizing.
    void fitToolPanelBesideBrowser(ui::View* panel);
    // The window's part the docked browser leaves (the whole window without
    // it), where the photo and the dialogs over it are centred.
    ui::Rect areaLeftOfSidePanel();
    void hide_show_toolbars();
    // A single tap on the photo: toggles the toolbars, but never hides the
    // panel a tool is finished or left by.
    void handle_signle_tap();
    // The Tools menu; a tap outside it or Escape closes it.
    void showTools();
    void closeToolsPicker();
    bool isToolsMenuShown() const;
    void on_btn_crop();
    void on_btn_rotate();
    void on_btn_adjust();
    void showSelectPPViewControllerAnimated(bool animated);
    void on_btn_select_pp();
    void on_btn_select_pp_cancel() override;
    // The docked browser's Cancel slides the side panel out, so that the
    // photo takes the whole image area; the toolbar's browser button brings
    // it back.
    void selectPostProcessVCDidCancel(SelectPostProcessVC& browser) override;
    void hideSelectPPViewControllerAnimated(bool animated);
    void on_btn_side_panel();
    bool isSidePanelShown();
    // The photo follows the panel's move from the fit rectangle `oldFit`.
    void refitAfterSidePanelMove(const ui::Rect& oldFit);
    void on_btn_adjust_gamma() {}
    void on_about() {}
    void on_btn_help() {}
    void show_information_view() { on_btn_help(); }
    // A modal screen's return button: the screen goes and the start menu shows.
    void on_btn_return_pressed(ui::ViewController& controller);
    // The preset-code load screen over the main view, held until its Cancel.
    void showPresetsLoadViewController();
    void presetsLoadViewControllerDidPressCancel(PresetsLoadViewController& controller) override;
    const std::shared_ptr<PresetsLoadViewController>& presetsLoadViewController() const { return m_presets_load_vc; }
    void animationDidStop(const std::string& animationID, bool finished, void* context);

    // ======== Small members of the preview, the crosshair and the tool modes
    void _removeDrawingMask();
    // Whether a painted mask is in force: its file exists and its picture reads.
    static bool isDrawingMaskPresent();
    void validateCrosshair(const std::shared_ptr<PostProcess>& effect);
    int tool() override { return m_tool; }
    void setTool(int tool) override;
    void mode_cleanup();
    void cancelGeneratingPreview();

    // ======== The bottom panel of the tool modes, the crosshair and the touches
    // Slides a view in from below as the one bottom panel (nothing while
    // another is shown), and out again.
    void showViewAsToolbar(const std::shared_ptr<ui::View>& panel);
    void hideViewToolbar(const std::shared_ptr<ui::View>& panel);
    const std::shared_ptr<ui::View>& root_toolbar_down_hiding() const { return m_root_toolbar_down_hiding; }
    const std::shared_ptr<ui::View>& rotate_toolbar() const { return m_rotate_toolbar; }
    const std::shared_ptr<SuperFilterPreviewVC>& superFilterVC() const { return m_superFilterVC; }
    // Where the working image is drawn, in the main view's coordinates.
    void validateRealImageFrame();
    const ui::Rect& realImageFrame() const { return _realImageFrame; }
    bool isCrosshairDragged() const { return _crosshairDragged; }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;
    bool canBecomeFirstResponder() const override { return true; }
    void motionEnded(ui::EventSubtype motion, const ui::Event& event) override;
    // The wheel over the picture zooms it about the pointer, as a pinch
    // there does (in the crop mode too, within its limit); nothing while an
    // effect is tried, when the picture stays put under the preview.
    bool scrollWheel(const ui::ScrollWheel& wheel) override;
    // Escape cancels the preview toolbar or the adjust panel, as their Cancel.
    bool keyDown(const ui::KeyPress& key) override;

    // ======== The start view and the square maker's answer
    void hideStartViewAnimated(bool animated);
    void backButtonClick() { hideStartViewAnimated(true); }
    void askWhetherPasteboardHasImage();
    void squareImageMakerControllerDidFinish(SquareImageMakerController& controller) override;
    void squareImageMakerControllerDidFinish(SquareImageMakerController& controller, const gfx::ImageRef& originalImage,
                                             const gfx::ImageRef& croppedImage) override;
    void closeSquareImageMaker();
    void closeSquareImageMakerAnimationEnded();
    void reopenPhotoSource();
    // The square maker is held from its opening until Cancel has reopened the
    // photo's source; a source opened meanwhile leaves the start view hidden.
    bool isSquareImageMakerShowing() const { return m_squareImageMakerController != nullptr; }
    ui::ViewRef waiting_view() override { return m_waiting_view; }

    // ======== Imports from the Documents folder, Facebook and the clipboard
    // The toolbar's Open: the import panel, which offers the photo album, the
    // Documents folder, Facebook and the clipboard.
    void importButtonTouch() { showImportActionSheet(); }
    void cancelImportButtonTouch() { hideImportActionSheet(); }
    // The Open menu (the import panel); a tap outside it or Escape closes it.
    void showImportActionSheet();
    void hideImportActionSheet();
    bool isImportMenuShown() const { return m_importImageView->alpha() > 0; }
    void loadFromDocuments();
    void on_file_selected(const std::string& relativePath, FileListViewController& list) override;
    void on_dismiss(FileListViewController& list) override;
    // Loads the chosen file; a file that does not read, or is too large for
    // this device, leaves the list open with an alert saying which.
    void handleImageFromDocuments(FileListViewController& list, const std::string& name);
    void loadFromPasteboard();
    // Facebook (the start screen's Facebook, the import panel's From
    // Facebook): without its settings the alert that names them, else the
    // consent first when it is due, then the photo picker, whose answer (null
    // when the user gave up) comes to facebookPickerFinished.
    void loadFromFB();
    void facebookPickerFinished(const gfx::ImageRef& image);
    // Answers to an earlier Documents screen that nothing opens any more.
    void startProgressForController(DocumentsViewController& controller) override;
    void chooseImage(const gfx::ImageRef& image, DocumentsViewController& controller) override;
    void documentsViewControllerDidFinish(DocumentsViewController& controller) override;

    // ======== The like panel, and the News button with its badge
    void likeButtonClick();
    void likeViewControllerDidFinish(LikeViewController& panel) override;
    const std::shared_ptr<LikeViewController>& likeViewController() const { return m_likeViewController; }
    void updatePromoBoardBadge();
    void onPromoBoardButtonTouched();
    // Nothing sends it; it renews the badge.
    void updateNotificationsCounterEventReceived() { updatePromoBoardBadge(); }

    // ======== The options popover
    void show_options();
    void navigationControllerDidShowViewController(ui::NavigationController& navigation, ui::ViewController& shown,
                                                   bool animated) override;
    void options_view_controller_on_done(OptionsViewController& options) override;
    void options_view_controller_on_cancel(OptionsViewController& options) override;
    void resetFavorits() override { EffectFavourites::resetFavorits(); }
    void resetParametrs() override { EffectFavourites::resetParametrs(); }
    const std::shared_ptr<OptionsViewController>& options_view_controller() const { return m_options_view_controller; }

    // ======== The browser's and the lists' owner (queries under their designed names)
    std::vector<std::string> get_categories_names() override;
    Effects get_filters_for_category(std::string_view category) override;
    Effects get_pp_only_favorites(bool favouritesOnly) override;
    size_t get_num_fav_filters() const;
    std::shared_ptr<PostProcess> get_pp_with_name(std::string_view name) override;
    std::optional<std::string> m_category_selected() override { return m_category_selected_; }
    void setM_category_selected(std::optional<std::string> category) override
    {
        m_category_selected_ = std::move(category);
    }
    void setSpp_vc_pp_list(Effects effects) override { m_spp_vc_pp_list = std::move(effects); }
    const Effects& spp_vc_pp_list() const { return m_spp_vc_pp_list; }
    void on_selected_pp(const std::shared_ptr<PostProcess>& effect) override;
    // Previews a random visible effect.
    void on_btn_rnd_filter() override;
    // The seed of the random effect instead of the time (tests).
    void setRandomEffectSeed(std::optional<unsigned> seed) { m_random_effect_seed = seed; }
    ui::View* ownerView() override { return view().get(); }
    // The top of the bottom panel (the preview toolbar), which lies over the
    // docked lists' foot.
    std::optional<ui::Float> listsCoveredBelow() override;

    // ======== Effect preview and full-size apply
    void show_preview(const std::shared_ptr<PostProcess>& effect, bool withApply, bool showRandom);
    void reloadPreviewWithPP(const std::shared_ptr<PostProcess>& effect);
    // Renders the preview on the worker; the waiting view dims the picture
    // meanwhile unless `withWaitingView` is false (a picture that follows a
    // slider must stay visible).
    void beginGettingPreview(bool withWaitingView = true);
    void process_done_preview(const fnd::Notification& notification);
    void on_btn_do_pp();
    void process_done(const fnd::Notification& notification);
    void update_progress(const fnd::Notification& notification);
    std::shared_ptr<ui::View> create_progress_alert();
    // The overlay's cancel button, and the close of the overlay after a run
    // (sender: the controller itself, which also removes the faded overlay).
    void cancelProgressButtonEvent(const void* sender);
    void on_filter_preview_apply(FilterPreviewVC& panel) override;
    void on_preset_preview_apply(FilterPreviewVC& panel) override;
    void on_filter_preview_cancel(FilterPreviewVC& panel) override;
    void on_preset_preview_cancel(FilterPreviewVC& panel) override;
    void on_filter_preview_param_did_change(FilterPreviewVC& panel) override;
    // One render at a time follows a dragged slider: moves made while one
    // runs are rendered, with their latest values, once it has ended.
    void on_filter_preview_sliders_moving(FilterPreviewVC& panel) override;
    void on_filter_preview_random_clicked(FilterPreviewVC& panel) override;
    bool on_filter_preview_can_back_click(FilterPreviewVC& panel) override;
    bool on_filter_preview_can_forward_click(FilterPreviewVC& panel) override;
    void on_filter_preview_back_clicked(FilterPreviewVC& panel) override;
    void on_filter_preview_forward_clicked(FilterPreviewVC& panel) override;
    void showGLPaintingAnimated(bool animated) override;

    const std::shared_ptr<PostProcess>& selected_pp() const { return m_selected_pp; }
    const std::shared_ptr<FilterPreviewVC>& filter_preview_vc() const { return m_filter_preview_vc; }
    // The reduced source an effect with its own process function previews on.
    const gfx::ImageRef& img_preview_src() const { return m_img_preview_src; }
    const std::shared_ptr<ui::View>& progress_alert() const { return m_progress_alert; }
    ui::Label* progress_label() const { return m_progress_label.get(); }
    ui::ProgressView* progress_bar() const { return m_progress_bar.get(); }
    ui::Label* progress_facts() const { return m_progress_facts.get(); }
    bool isLeavingGL() const { return leavingGL; }
    void setLeavingGL(bool leaving) { leavingGL = leaving; }

    // ======== Crop, quarter turns, mirrors and resize
    // The crop mode's entry and exit, called by the mode switch.
    void enterCropMode();
    void leaveCropMode();

    // The crop panel and its proportions menu.
    void on_crop_touched();
    void continueCrop();
    // Whether the frame, turned back into the picture's frame, touches the
    // turned picture's canvas at all; the frame and the views stay as they were.
    bool is_crop_rect_intersects_image();
    void on_crop_proportions_touched();
    void on_crop_proportions_cancel_touched();
    void on_crop_proportions_1x1_touched();
    void on_crop_proportions_2x3_touched();
    void on_crop_proportions_3x2_touched();
    void on_crop_proportions_3x4_touched();
    void on_crop_proportions_4x3_touched();
    void on_crop_proportions_9x16_touched();
    void on_crop_proportions_16x9_touched();
    void on_crop_proportions_image_size_touched();
    void on_crop_proportions_free_touched();
    void on_crop_rotate_left_touched();
    void on_crop_rotate_right_touched();
    void on_crop_rotate_degree_touched();
    void setCrop_rotate_degree_step(float step);
    float crop_rotate_degree_step() const { return m_crop_rotate_degree_step; }
    void rotate_crop_view(float degrees);
    float m_crop_view_rotation_angle() const { return m_crop_view_rotation_angle_; }
    void changeCropResoulutionClick();
    void set_crop_view_needs_display_guides(bool on);
    void update_crop_view_anchor_point();
    void vtImageViewScaleDidChange(const fnd::Notification& notification);

    // The crop gestures, called by the touch handlers in the crop mode with
    // the event's touches: true when the crop mode took them (the handler
    // then does nothing more with them).
    bool cropTouchesBegan(const ui::TouchSet& touches);
    bool cropTouchesMoved(const ui::TouchSet& touches);
    bool cropTouchesEnded(const ui::TouchSet& touches);
    // Zooming out stops where the frame would cover more than the working
    // maximum of image pixels.
    void limitCropZoom();

    // The rotate panel: quarter turns and mirrors of the working image.
    void on_rotate_cw_touched();
    void on_rotate_ccw_touched();
    void on_flip_x_touched();
    void on_flip_y_touched();
    void rotateCW();
    void rotateCCW();
    void continueFlipX();
    void continueFlipY();
    void rotate_canvas(float degrees);
    // The working image under `transform` (about its centre) on a canvas of
    // the turned picture's size; null (logged) when it cannot be drawn.
    gfx::ImageRef imageWithTransform(const ui::AffineTransform& transform);

    // Resize: the mode's entry, and the resize after the keypad's OK.
    void changeResolutionImageClick();
    void applyResizeImage();

    // Both size keypads report here.
    ui::Size getSizeOfConstraintForKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) override;
    void okPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) override;
    void cancelPressedWithKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) override;
    void didHideKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) override;
    std::optional<ui::Float> panelCentreXForKeyboard(VTNumericKeyboardWithControlsViewController& keyboard) override;

    // The crop mode's bottom panel and proportions menu, made with the
    // screen's other views.
    void buildCropPanels();
    // The way out of the rotate, crop and resize modes: their panels' Done
    // leaves the tool, the image and its undo steps as they are.
    void on_tool_done_touched();
    std::shared_ptr<ui::Button> makeToolDoneButton(const ui::Rect& frame);
    const std::shared_ptr<CropView>& crop_view() const { return m_crop_view; }
    const std::shared_ptr<ui::View>& crop_toolbar() const { return m_crop_toolbar; }
    const std::shared_ptr<ui::View>& m_view_crop_proportions() const { return m_view_crop_proportions_; }
    ui::Button* btn_crop_proportions() const { return m_btn_crop_proportions.get(); }
    ui::Button* m_changeCropResolutionButton() const { return m_changeCropResolutionButton_.get(); }
    ui::Button* btn_rotate_degree() const { return m_btn_rotate_degree.get(); }
    int cropDragCornerIndex() const { return crop_drag_corner_idx; }
    bool isCropDragBegan() const { return m_is_crop_drag_began; }
    const std::shared_ptr<VTNumericKeyboardWithControlsViewController>& keyboardCropController() const
    {
        return m_keyboardCropController;
    }
    const std::shared_ptr<VTNumericKeyboardWithControlsViewController>& keyboardResizeController() const
    {
        return m_keyboardResizeController;
    }

    // ======== Print, share, mail and the mask painter's hand-off
    // The print button: the working image to a printer, after applying an
    // open preview first.
    void btnPrintTouch();
    // The share button: the chooser, after applying an open preview first.
    void on_btn_save_result();
    void on_btn_save_result_in_preview();
    gfx::ImageRef get_image_to_save() const;
    void select_image_service();
    void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser);
    // Mails the image with the composer, presented from the chooser.
    void image_service_select_view_controller(ImageServiceSelectViewController& chooser, const gfx::ImageRef& image);
    void mailComposeController(svc::MailComposeViewController& composer, svc::MailComposeResult result,
                               const std::optional<fnd::Error>& error);
    // An editor screen's save: the image to the photo album, with the
    // current photo's metadata when there is some.
    void image_editor_view_controller_on_save(ImageEditorViewController& editor, const gfx::ImageRef& image,
                                              bool imageHasChanged) override;
    bool respondsToImageEditorViewControllerOnSave() const override { return true; }
    // The painter over the previous snapshot and the working image, whose
    // Done (with an image) makes that image the working image.
    void on_btn_pencil_paint();
    void handleGLPaintingLoad();
    void glPaintingViewControllerDidPressDone(GLPaintingViewController& painter, const gfx::ImageRef& image);
    // Painting where the previewed effect applies (mode 5): image B is the
    // preview rendered at 600 x 800, image A the working image at B's size.
    void _previewForGLIsReady(const gfx::ImageRef& imageB);
    void glPaintingViewControllerDidPressFX(GLPaintingViewController& painter);
    void glPaintingViewControllerDidPressDismiss(GLPaintingViewController& painter);
    void _delayedDismissOfGLPaintingViewController();
    void hideGLPaintingAnimated(bool animated);
    void _finalizeGLDismissing();
    static bool _maskExists();
    const gfx::ImageRef& cachedGLPreviewImage() const { return m_cachedGLPreviewImage; }
    void setCachedGLPreviewImage(gfx::ImageRef image) { m_cachedGLPreviewImage = std::move(image); }
    const std::shared_ptr<GLPaintingViewController>& glPaintingViewController() const
    {
        return m_glPaintingViewController;
    }
    const std::shared_ptr<ImageServiceSelectViewController>& image_service_select_vc() const
    {
        return m_image_service_select_vc;
    }

    // ======== Presets: rendering step by step, the action sheet, the editor, codes
    // The render types of a preset chain (_imageGeneratingWithPresetType).
    enum PresetRender : int { kPresetRenderPicture = 0, kPresetRenderOnScreen = 1, kPresetRenderFullSize = 2 };
    // The size a preset's stored picture fits into.
    static constexpr float kPresetPictureSide = 188;

    void setSelected_preset(const std::shared_ptr<CustomPreset>& preset);
    const std::shared_ptr<CustomPreset>& selected_preset() const { return m_selected_preset; }
    void on_selected_preset(const std::shared_ptr<CustomPreset>& preset) override;
    void generatePreviewImageForPreset(const std::shared_ptr<CustomPreset>& preset);
    void previewGeneretingForSelectedPreset();
    void processDoneGeneratePresetStep(const fnd::Notification& notification);
    void update_progress_for_preset(const fnd::Notification& notification);
    unsigned generatingIndex() const { return m_generatingIndex; }
    int imageGeneratingWithPresetType() const { return _imageGeneratingWithPresetType; }

    void showPresetActionSheet() override;
    void hidePresetActionSheet();
    void btnPresetActionSaveAppliedTouch();
    void btnPresetActionInsertPresetTouch();
    void btnPresetActionCancelTouch() { hidePresetActionSheet(); }
    bool canCreatePreset();
    void createNewPreset() override;
    void addNewPresetClick() { createNewPreset(); }
    void showModifiyPreset(const std::shared_ptr<CustomPreset>& preset) override;
    void modalViewControllerDidFinish(EditPresetViewController& editor) override;
    unsigned generatedPPPresetIndex(EditPresetViewController& /*editor*/) override { return m_generatingIndex; }
    void didDeletePreset(const std::shared_ptr<CustomPreset>& preset, EditPresetViewController& editor) override;
    void presetNameDidChange(const fnd::Notification& notification);
    const std::shared_ptr<EditPresetViewController>& editPresetViewController() const
    {
        return m_editPresetViewController;
    }
    ui::Button* btnPresetActionSaveApplied() const { return m_btnPresetActionSaveApplied.get(); }
    const std::shared_ptr<ui::View>& presetsActionSheetView() const { return m_presetsActionSheetView; }

    void beginPresetSharingWithCode(const std::shared_ptr<CustomPreset>& preset) override;
    void presetsShareViewControllerDidFinishPresetCodeGenerating(PresetsShareViewController& controller) override;
    void presetsShareViewControllerFailedToGeneratePresetCode(PresetsShareViewController& controller) override;
    void presetsShareViewControllerDidPressCancel(PresetsShareViewController& controller) override;
    void presetSharingProgressChanged(const fnd::Notification& notification);
    std::shared_ptr<ui::View> presetUploadingActivityView() override { return m_presetUploadingActivityView; }
    void presetUploadingActivityHideStartAnimation() override;
    void presetUploadingActivityAnimationDidStop(const std::string& animationID, bool finished, void* context);
    void presetsLoadViewControllerStartedLoadingPreset(PresetsLoadViewController& controller) override;
    void presetsLoadViewController(PresetsLoadViewController& controller,
                                   std::shared_ptr<CustomPreset> recievedPreset) override;
    void presetsLoadViewControllerFailed(PresetsLoadViewController& controller, const std::string& error) override;
    void generatingPreviewProgressDidChange(const fnd::Notification& notification);
    void generatingPreviewDidFinish(const fnd::Notification& notification);
    void presetLoadFinalize();
    const std::shared_ptr<PresetsShareViewController>& presetShareVC() const { return m_presetShareVC; }
    ui::Label* lblPresetActivityIndicatorText() const { return m_lblPresetActivityIndicatorText.get(); }
    ui::Label* presetProgressLabel() const { return m_presetProgressLabel.get(); }
    ui::ProgressView* presetProgressBar() const { return m_presetProgressBar.get(); }

    // ======== Views (from the interface)
    struct Outlets {
        std::shared_ptr<ui::View> waiting_view, v_result, root_toolbar_up, start_view, start_view_content,
            customToolsPickerPopover, importImageView, presetsActionSheetView, presetUploadingActivityView;
        std::shared_ptr<VTImageView> iv;
        std::shared_ptr<ui::ImageView> crosshairImageView;
        std::shared_ptr<ui::Button> undo_button, redo_button, takePhotoButton, libraryButton, btnLoadFromClipboard,
            documentsButton, facebookButton, recommendButton, promoBoardButton, backButton, optionsButton;
        std::shared_ptr<ui::View> optionsPanelView;
        std::shared_ptr<ui::Label> version_label;
        std::shared_ptr<ui::View> rotate_toolbar;
    };
    void setOutlets(Outlets outlets);

    const std::shared_ptr<ui::View>& waiting_view_() const { return m_waiting_view; }
    const std::shared_ptr<ui::View>& v_result() const { return m_v_result; }
    const std::shared_ptr<VTImageView>& iv() const { return m_iv; }
    const std::shared_ptr<ui::View>& start_view() const { return m_start_view; }
    const std::shared_ptr<ui::View>& root_toolbar_up() const { return m_root_toolbar_up; }
    const std::shared_ptr<ui::View>& root_toolbar_down() const { return m_root_toolbar_down; }
    bool root_toolbars_hidden() const { return m_root_toolbars_hidden; }
    const std::shared_ptr<ui::View>& m_customToolsPickerPopover() const { return m_customToolsPickerPopover_; }
    ui::Button* m_undo_button() const { return m_undo_button_.get(); }
    ui::Button* m_redo_button() const { return m_redo_button_.get(); }
    ui::Label* m_version_label() const { return m_version_label_.get(); }
    ui::Button* btnLoadFromClipboard() const { return m_btnLoadFromClipboard.get(); }
    ui::Button* takePhotoButton() const { return m_takePhotoButton.get(); }
    ui::Button* promoBoardButton() const { return m_promoBoardButton.get(); }
    const std::shared_ptr<PMNotificationBadge>& promoBoardBadge() const { return m_promoBoardBadge; }
    ui::ImageView* crosshairImageView() const { return m_crosshairImageView.get(); }
    const std::shared_ptr<SelectPostProcessVC>& spp_vc() const override { return m_spp_vc; }
    const std::shared_ptr<SelectPostProcessVC>& select_pp_button_vc() const { return m_select_pp_button_vc; }
    const std::shared_ptr<LMPopoverController>& photoPickerPopover() const { return m_photoPickerPopover; }
    const std::shared_ptr<SquareImageMakerController>& squareImageMakerController() const
    {
        return m_squareImageMakerController;
    }
    std::optional<ui::IndexPath> select_pp_vis_path(unsigned tab) const
    {
        return tab < m_select_pp_vis_path.size() ? m_select_pp_vis_path[tab] : std::nullopt;
    }
    unsigned select_pp_tab_index() const { return m_select_pp_tab_index; }

private:
    // Set-up steps of viewDidLoad.
    void buildCatalogue();
    void moveOldSnapshotsAfterUpdate();
    void restoreLastSession();
    void coverAndRevealMainView();
    void fadeInSquareImageMaker(const gfx::ImageRef& image);
    // What every load does first: the preview and popover go, and a file
    // still decoding for an earlier pick is superseded.
    void prepareForLoad();
    // A library pick's file, decoded off the main thread behind the waiting
    // view; its result arrives in finishLoadingImageFile unless a later load
    // (counted by m_photoFileLoads) took over.
    void loadImageFile(const std::string& path);
    void finishLoadingImageFile(const fnd::Result<gfx::ImageRef>& loaded, unsigned load);
    // The end of every load: a fitted, upright photo (or null when none
    // could be had) is laid on the photo background, goes to the square
    // maker or becomes the working image, and the waiting view goes.
    void installLoadedPhoto(const gfx::ImageRef& image);
    void endLoadWaiting();
    void installWorkingImage(const gfx::ImageRef& image);
    void addLocationToMetadata();
    void giveMetadataToShareManager();
    // The selected effect leaves its preview (when there is one).
    void exitSelectedPreview();
    void dismissPhotoPopover(bool animated);
    // The photo popover closed without a pick (its Cancel, a touch outside):
    // the user is back at the photo, or, without one, at the start screen.
    void photoPopoverClosed();
    // The browser opened by the browser button, placed and animated in.
    std::shared_ptr<SelectPostProcessVC> makeBrowser();
    void finishSelectPPCancel();
    // Removes the snapshot files at index `count` and beyond: nothing may
    // show them again once the history no longer counts them.
    static void removeSnapshotsFrom(int count);
    void showUndoWaitingThenInstall();
    // The waiting view over the screen with the cover that lets Undo and
    // Redo still take their presses.
    void showStepRestoreWaiting();
    // A press of Undo or Redo that came while a step was being restored.
    enum class UndoPress { Undo, Redo };
    void queueUndoPress(UndoPress press);
    // The history's index once the queued presses have been carried out.
    int undoIndexAfterQueuedPresses() const;
    // After a restored step: the next queued press, else the end of the wait.
    void carryOutQueuedUndoPresses();

    // ---- the catalogue and the options
    std::optional<PostProcessCatalogue> m_catalogue;
    std::unique_ptr<EffectListQueries> m_queries;
    std::unique_ptr<MessagesDB> m_messages;
    int m_current_platform = 0;
    int m_resolution = 0;
    bool m_show_amazing_facts = false;
    bool m_start_app_with_load_image = false;
    bool m_showSquareCrop = false;

    // ---- the working image and its source
    gfx::ImageRef m_selected_image;
    gfx::ImageRef m_small_selected_image;
    fnd::Value m_metadataForCurrentImage;
    int m_fhotoFrom = kFromLibrary;
    unsigned m_photoFileLoads = 0;
    bool m_take_photo = false;
    unsigned m_countOfLoadedImages = 0;
    double m_timeIntervalFirstLoadingApp = 0;
    int m_countOfLaunchesApp = 0;
    bool m_start_view_shown_first_time = true;
    int m_orientationDidChangeCount = 0;
    bool m_blockAutorotation = false;
    // What the clipboard last answered: whether it offers a picture.
    bool m_pasteboardHasImage = false;
    unsigned m_current_version_index = 0;
    std::shared_ptr<svc::ImagePickerController> m_picker;
    std::shared_ptr<LMPopoverController> m_photoPickerPopover;
    std::shared_ptr<SquareImageMakerController> m_squareImageMakerController;

    // ---- undo
    int m_cur_undo_img = 0;
    int m_num_undo_imgs = 0;
    // Where an undo or redo started, to go back to when its snapshot cannot be read.
    int m_undo_index_before = 0;
    bool m_undo_lock = false;
    bool m_redo_lock = false;
    std::deque<UndoPress> m_queued_undo_presses;
    std::shared_ptr<StepRestoreCover> m_stepRestoreCover;

    // ---- the edited photo
    // The history's step last saved or shared, -1 for none.
    int m_kept_undo_img = -1;
    void keepWorkingPhoto();
    // The picker's photo with its metadata, once it may replace the working one.
    void loadPickedPhoto(const svc::ImagePickerInfo& info);

    // ---- rate prompt
    std::shared_ptr<ui::AlertView> m_av_ask_to_users;
    std::array<std::shared_ptr<ui::AlertView>, 3> m_dormant_alerts;  // by DormantAlert

    // ---- tool modes and the effect worker
    int m_tool = kToolNone;
    int crop_drag_corner_idx = -1;
    std::shared_ptr<PostProcess> m_selected_pp;
    std::shared_ptr<PostProcess> m_pp_preview;
    std::shared_ptr<fnd::Thread> m_progress;
    Effects m_spp_vc_pp_list;
    std::optional<std::string> m_category_selected_;

    // ---- chrome
    std::shared_ptr<ui::View> m_waiting_view, m_v_result, m_root_toolbar_up, m_root_toolbar_down,
        m_root_toolbar_down_hiding, m_start_view, m_start_view_content, m_customToolsPickerPopover_, m_importImageView,
        m_presetsActionSheetView, m_presetUploadingActivityView, m_optionsPanelView;
    std::shared_ptr<VTImageView> m_iv;
    std::shared_ptr<ui::ImageView> m_crosshairImageView;
    std::shared_ptr<ui::Button> m_undo_button_, m_redo_button_, m_takePhotoButton, m_libraryButton,
        m_btnLoadFromClipboard, m_documentsButton, m_facebookButton, m_recommendButton, m_promoBoardButton,
        m_backButton, m_optionsButton;
    std::shared_ptr<ui::Label> m_version_label_;
    std::shared_ptr<PMNotificationBadge> m_promoBoardBadge;
    bool m_root_toolbars_hidden = false;
    // The share-target chooser while it is shown.
    std::shared_ptr<ImageServiceSelectViewController> m_image_service_select_vc;
    // The side panel's browser of the set-up, which stays for the session.
    std::shared_ptr<SelectPostProcessVC> m_spp_vc;
    // The browser the browser button opened, held apart so that closing it
    // never takes the side panel's away.
    std::shared_ptr<SelectPostProcessVC> m_select_pp_button_vc;
    std::shared_ptr<PresetsLoadViewController> m_presets_load_vc;
    unsigned m_select_pp_tab_index = SelectPostProcessVC::kAllEffectsTab;
    std::array<std::optional<ui::IndexPath>, SelectPostProcessVC::kTabCount> m_select_pp_vis_path;
    bool m_select_pp_mode = false;

    // ---- the effect preview and the full-size apply
    // The source of the next preview run: the reduced copy for an effect
    // with its own process function, else the working image.
    gfx::ImageRef previewSource();
    void startWorker(const std::shared_ptr<PostProcess>& effect, bool apply);
    void observeEnd(const std::shared_ptr<PostProcess>& effect, bool apply);
    void openPreviewToolbar();
    // Leaving the preview mode for `newTool`: the toolbar goes and the lists
    // deselect (the painter keeps both).
    void leavePreviewToolbar(int newTool);
    void closePreviewToolbar();
    void fadeOutPreviewToolbar();
    // Every effect list marks the effect the toolbar is trying, and the one
    // holding it shows its row; with no toolbar open no row is marked.
    void markTriedEffectInLists();
    void installApplyResult(const gfx::ImageRef& result);
    void showApplyFailure();
    void putUpRandomFact();
    void progressOverlayDidFade(const std::string& animationID, bool finished, void* context);
    std::optional<size_t> selectedIndexInPickedList() const;

    std::shared_ptr<FilterPreviewVC> m_filter_preview_vc;
    gfx::ImageRef m_img_preview_src;
    // The effect and the working image the reduced preview source was made
    // from (weak: a new image at a freed one's address is not the same image).
    std::weak_ptr<PostProcess> m_img_preview_src_effect;
    std::weak_ptr<const gfx::Image> m_img_preview_src_image;
    std::shared_ptr<ui::View> m_progress_alert;
    std::shared_ptr<ui::Label> m_progress_label, m_progress_facts;
    std::shared_ptr<ui::ProgressView> m_progress_bar;
    double m_progress_t_show_fact = 0;
    // An action to perform once the next apply has finished.
    void (KestrovaViewController::*m_close_tool_continue_selector)() = nullptr;
    bool leavingGL = false;
    std::optional<unsigned> m_random_effect_seed;
    std::shared_ptr<PostProcess> m_prev_selected_pp;
    // Counts the runs started: an end observation armed for an earlier run
    // than the current one never acts.
    uint64_t m_run_serial = 0;
    // A preview render runs (from its start until its end was handled or it
    // was cancelled), and slider moves wait for its end.
    bool m_previewRendering = false;
    bool m_slidersMovedDuringRender = false;
    // Writes the panel's moved sliders and renders them, the picture in view.
    void renderMovedSliders(FilterPreviewVC& panel);
    fnd::ObservationToken m_endObservation;
    fnd::ObservationToken m_progressObservation;

    // ---- the tool modes' panels, the crosshair and the touches
    // What leaving `oldTool` for `newTool` takes down, and what `newTool` builds.
    void tearDownTool(int oldTool, int newTool);
    void buildTool(int newTool);
    void openResizeKeypad();
    void openAdjustPanel();
    // Whether a touch falls on the picture (the image view or one of its own views).
    bool isOnPicture(const ui::TouchSet& touches) const;
    // The crosshair's centre at a main-view point, kept on the picture.
    void placeCrosshairClamped(ui::Point point);

    std::shared_ptr<ui::View> m_rotate_toolbar;
    std::shared_ptr<SuperFilterPreviewVC> m_superFilterVC;
    ui::Rect _realImageFrame;
    bool _crosshairDragged = false;
    bool m_touches_moved = false;

    // ---- crop, quarter turns, mirrors and resize
    // The frame at its first place over the picture: centred on the fit
    // rectangle, half the image area's size, turning about its centre.
    void placeCropFrameInitially();
    void centreCropViewOnFitRect();
    void retitleCropSize();
    void chooseCropProportions(int preset, std::string_view icon);
    void slideCropPanelBack();
    void removeCropKeypad();
    void removeFadedCropView(void* cropView);
    void removeCropProportionsMenu();
    // The common start of every geometry operation: the mask goes and the
    // blocking waiting view shows before `work` runs on the next turn.
    void startGeometryOperation(void (KestrovaViewController::*work)());
    // Makes the result of a geometry operation the working image and writes
    // its snapshot.
    void installGeometryResult(const gfx::ImageRef& result);
    void showGeometryFailure();
    void mirrorImage(ui::Float sx, ui::Float sy);
    void clampCropCornerDrag(const ui::Rect& before);

    std::shared_ptr<CropView> m_crop_view;
    // Frames of left crop modes, alive until their fade-out ends.
    std::vector<std::shared_ptr<CropView>> m_fading_crop_views;
    std::shared_ptr<ui::View> m_crop_toolbar, m_view_crop_proportions_;
    std::shared_ptr<ui::Button> m_btn_crop_proportions, m_changeCropResolutionButton_, m_btn_rotate_degree;
    float m_crop_view_rotation_angle_ = 0;
    float m_crop_rotate_degree_step = 5;
    bool m_is_crop_drag_began = false;
    ui::Point m_crop_rect_pos_drag_begin, m_crop_rect_pos_drag_end;
    std::shared_ptr<VTNumericKeyboardWithControlsViewController> m_keyboardCropController;
    std::shared_ptr<VTNumericKeyboardWithControlsViewController> m_keyboardResizeController;
    fnd::ObservationToken m_imageViewScaleObservation;

    // ---- print, share and the mask painter
    // With a preview open: its effect is applied, and `then` runs once that
    // apply has ended (not when it is cancelled). False when no preview is open.
    bool applyOpenPreviewFirst(void (KestrovaViewController::*then)());
    // Mode 5's entry from setTool, and the way back to the plain preview
    // (mode 4, drawing mode off, the 640 x 480 preview area) when the painter
    // cannot open or was dismissed.
    void enterPaintingMode();
    void returnFromPaintingToPreview();
    void restorePreviewArea();
    // A finished preview seen through the painted mask when the switch is on.
    gfx::ImageRef blendPreviewThroughMask(const gfx::ImageRef& preview);
    // A finished preview's part in the painter's hand-off: image B for an
    // opening painter, or the close of a painter being left.
    void handOffFinishedPreview(const gfx::ImageRef& preview);
    // The painter goes on the next turn, out of any call it is making.
    void releasePainterLater();
    std::shared_ptr<KestrovaHandOffDelegate> handOffDelegate();
    std::shared_ptr<KestrovaHandOffDelegate> m_hand_off_delegate;
    gfx::ImageRef m_cachedGLPreviewImage;
    std::shared_ptr<GLPaintingViewController> m_glPaintingViewController;

    // ---- presets
    // One entry's step: the entry's effect with the entry's values in place.
    bool startPresetStep(const fnd::Value& entry);
    // The number of entries that name a catalogue effect: the steps a render runs.
    size_t runnablePresetSteps(const CustomPreset& preset);
    // Steps 4 on of choosing a preset: its on-screen render.
    void showSelectedPresetPreview();
    void describePresetOnToolbar();
    void finishPresetChain();
    void failPresetChain();
    void storePresetPicture(const gfx::ImageRef& result);
    // The step effect gets its own values and centre back (when the entry replaced them).
    void restorePresetStepEffect();
    // Cancels and joins the worker; no end of it acts any more.
    void stopPresetWorker();
    // A chain given up half-way: nothing of it stays (called by cancelGeneratingPreview).
    void abandonPresetChain();
    void armPresetStepEnd(const std::shared_ptr<PostProcess>& effect);
    // The apply overlay fades in at "Preparing...", and shows `fraction` of the job.
    void fadeInProgressOverlay();
    void showApplyProgress(float fraction);
    // The bar over all steps of the selected preset for a step's progress notification.
    float selectedPresetProgress(const fnd::Notification& notification) const;
    void buildPresetActionSheet();
    // A new editor for the preset, replacing an open one (its view not yet shown).
    void openPresetEditor(const std::shared_ptr<CustomPreset>& preset, bool editMode);
    // The visible list of each browser reloads (a preset, its name or picture changed).
    void reloadBrowserLists();
    void showPresetActivityPanel(const std::string& caption);
    void buildPresetActivityPanel();
    void pictureCouldNotBeStored(const std::shared_ptr<CustomPreset>& preset);
    // The picture-changed notification without a picture: its waiters stop waiting.
    void announceNoPresetPicture(const std::shared_ptr<CustomPreset>& preset);
    void alertPresetPictureNotSaved();

    std::shared_ptr<CustomPreset> m_selected_preset;
    fnd::ObservationToken m_selectedPresetNameObservation;
    int _imageGeneratingWithPresetType = kPresetRenderOnScreen;
    unsigned m_generatingIndex = 0;
    // Whether the chain's last step left its result in the preview buffer.
    bool m_presetLastStepPreview = false;
    struct SavedStepValues {
        std::optional<float> param1, param2;
        std::optional<gfx::Point> center;
    };
    SavedStepValues m_saved_step_values;
    std::shared_ptr<CustomPreset> presetBufferWhileMakingPresetPreviewImage;
    bool m_presetChainRunning = false;
    fnd::ObservationToken m_presetProgressObservation;

    std::shared_ptr<ui::Button> m_btnPresetActionSaveApplied;
    std::shared_ptr<EditPresetViewController> m_editPresetViewController;
    std::shared_ptr<PresetsShareViewController> m_presetShareVC;
    // The load screen that delivered the preset whose picture renders now.
    std::weak_ptr<PresetsLoadViewController> presetLoadViewControllerToRelease;
    std::shared_ptr<ui::Label> m_lblPresetActivityIndicatorText, m_presetProgressLabel;
    std::shared_ptr<ui::ProgressView> m_presetProgressBar;
    fnd::ObservationToken m_presetSharingProgressObservation;
    fnd::ObservationToken m_loadedPresetPictureObservation, m_loadedPresetProgressObservation;

    // ---- imports
    static void showCantOpenImageAlert();
    // The screen's one popover, pointing at `anchor` (up unless told otherwise), this controller its delegate.
    void presentPopover(std::shared_ptr<ui::ViewController> content, ui::Size size, const ui::Rect& anchor,
                        unsigned arrowDirections = ui::PopoverArrowDirectionUp);
    void presentFacebookPicker();
    // Held by its modal presentation while shown.
    std::weak_ptr<ui::NavigationController> fbPicker;
    std::shared_ptr<LikeViewController> m_likeViewController;

    // ---- the menus dropped over the screen: Tools, Open and the presets sheet
    // Lays `layer` (made on first use, closing the menu by `close`) just
    // beneath `menu`, after closing any other menu: one menu stands at a time.
    void coverOutsideMenu(std::shared_ptr<MenuDismissLayer>& layer, ui::View& menu,
                          void (KestrovaViewController::*close)());
    // The menu over `layer` closes, fading out over `fadeSeconds`; its place
    // takes no press until the fade ends.
    static void uncoverMenu(const std::shared_ptr<MenuDismissLayer>& layer, double fadeSeconds);
    static bool isMenuCovering(const std::shared_ptr<MenuDismissLayer>& layer);
    std::shared_ptr<MenuDismissLayer> m_toolsMenuCover, m_importMenuCover, m_presetsMenuCover;

    // ---- the options popover
    void renewOpenPreview();
    std::shared_ptr<OptionsViewController> m_options_view_controller;

    fnd::ObservationToken m_promoBoardCounterObservation;
    fnd::ObservationToken m_orientationObservation;  // declared last: ends before the rest
};
