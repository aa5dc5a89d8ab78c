// Photos brought in from the Documents folder and the clipboard, and the
// square maker's return.

#include "HeldClipboard.h"
#include "MainScreenTest.h"

#include "FileListWPreview/FileListViewController.h"

#include "device_services/FakeVideoDevice.h"  // the device services tests' fake webcam
#include "services/CameraViewController.h"
#include "services/Pasteboard.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "graphics/ImageCodec.h"

#include <set>

#include <linux/videodev2.h>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

constexpr const char* kWebcamNode = "/dev/video0";

// Title and message of the alert, as alertTitleAndMessage() gives them.
constexpr const char* kTooLargeAlert = "|Sorry, the resolution of this image is too large to be processed";
constexpr const char* kCantOpenAlert = "Can't open the image|An error occurred while loading the image.";

class ImportTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        emptyDocumentsFolder();
    }
    void TearDown() override
    {
        closeLeftPopovers();
        MainScreenTest::TearDown();
    }
    // A PNG of w x h in the Documents folder.
    static void putPicture(const std::string& name, int width, int height)
    {
        auto png = gfx::encodePNG(*photo(width, height)->bitmap());
        ASSERT_TRUE(png);
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath(name), *png));
    }
    static std::string documentsPath(const std::string& name)
    {
        return fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), name);
    }
    std::shared_ptr<KestrovaViewController> screenWithSquareOption(bool offerSquare)
    {
        defaults().setBool(offerSquare, OptionsViewControllerShowSqareCropKey);
        return showMainScreen();
    }
    FileListViewController* documentsList(KestrovaViewController& c)
    {
        const auto& popover = c.photoPickerPopover();
        return popover ? dynamic_cast<FileListViewController*>(popover->contentViewController().get()) : nullptr;
    }
    void choose(KestrovaViewController& c, const std::string& name)
    {
        c.on_file_selected(name, *documentsList(c));
        driver.runUntilIdle();
    }
    std::string alertTitleAndMessage() const
    {
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + "|" + alert->message() : std::string();
    }
};

TEST_F(ImportTest, DocumentsListRefusesFilesItCannotLoadAndLoadsTheRest)
{
    // The loading limit on a PC is 7000 pixels on the longer side.
    putPicture("at-limit.png", 7000, 2);
    putPicture("fits.png", 2, 6999);
    ASSERT_TRUE(
        fnd::FileManager::writeFileAtomically(documentsPath("broken.jpg"), fnd::Data{0xFF, 0xD8, 0xFF, 0x00, 0x13}));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("notes.txt"), fnd::Data{'h', 'i'}));
    auto c = screenWithSquareOption(false);
    c->loadFromDocuments();
    settle();
    ASSERT_TRUE(documentsList(*c));
    std::set<std::string> listed;
    for (const OneFile& file : documentsList(*c)->fileArray())
        listed.insert(file.filename);
    EXPECT_EQ(listed, (std::set<std::string>{"at-limit.png", "broken.jpg", "fits.png"}));
    EXPECT_EQ(c->photoPickerPopover()->anchorRect(), kOpenButtonFrame) << "it points at Open";
    EXPECT_EQ(c->photoPickerPopover()->popoverArrowDirection(), ui::PopoverArrowDirectionUp);
    EXPECT_EQ(documentsList(*c)->FileMask(), "jpg,jpeg,png,gif,bmp");
    EXPECT_EQ(documentsList(*c)->FullDir(), fnd::Paths::documentsDirectory());

    struct Case {
        const char* file;
        const char* alert;
        const char* button;
    };
    for (const Case& refused :
         {Case{"at-limit.png", kTooLargeAlert, "Ok"}, Case{"broken.jpg", kCantOpenAlert, "Dismiss"},
          Case{"missing.png", kCantOpenAlert, "Dismiss"}}) {
        SCOPED_TRACE(refused.file);
        choose(*c, refused.file);
        EXPECT_EQ(alertTitleAndMessage(), refused.alert);
        EXPECT_TRUE(documentsList(*c)) << "the list stays open";
        EXPECT_FALSE(c->selected_image());
        EXPECT_TRUE(driver.pressAlertButton(refused.button));
        EXPECT_TRUE(documentsList(*c)) << "still open after the alert";
    }

    choose(*c, "fits.png");
    EXPECT_FALSE(c->photoPickerPopover());
    driver.advance(0.45);
    EXPECT_FALSE(c->selected_image()) << "the load waits for the list to close";
    driver.advance(0.1);
    settle();
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromDocuments);
}

TEST_F(ImportTest, DocumentsListClosesByItsOwnButton)
{
    auto c = showMainScreen();
    c->loadFromDocuments();
    settle();
    FileListViewController* list = documentsList(*c);
    ASSERT_TRUE(list);
    list->btnDismiss();
    settle();
    EXPECT_FALSE(c->photoPickerPopover());
    EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
    EXPECT_FALSE(c->selected_image());
}

TEST_F(ImportTest, CancelledSquareMakerReopensWhereThePhotoCameFrom)
{
    putPicture("photo.png", 40, 30);
    services_test::ScopedFakeVideoDevice webcam;
    webcam->addNode(kWebcamNode, {"HD Webcam", V4L2_PIX_FMT_MJPEG, 64, 48});
    auto cameraShows = [](KestrovaViewController& c) {
        return c.modalViewController() == c.picker() &&
            dynamic_cast<svc::CameraViewController*>(c.picker()->topViewController());
    };
    struct Case {
        const char* source;
        std::function<void(KestrovaViewController&)> pick;
        std::function<bool(KestrovaViewController&)> reopened;
    };
    const Case cases[] = {
        {"Documents",
         [this](KestrovaViewController& c) {
             c.loadFromDocuments();
             settle();
             choose(c, "photo.png");
             driver.advance(0.5);
         },
         [this](KestrovaViewController& c) { return documentsList(c) != nullptr; }},
        {"library", [this](KestrovaViewController& c) { pickFromLibrary(c, photo(40, 30)); },
         [](KestrovaViewController& c) {
             const auto& popover = c.photoPickerPopover();
             return popover && popover->isPopoverVisible() && popover->contentViewController() == c.picker();
         }},
        {"camera",
         [&](KestrovaViewController& c) {
             c.takePhotoButtonTouch();
             settle();
             ASSERT_TRUE(cameraShows(c));
             auto* camera = dynamic_cast<svc::CameraViewController*>(c.picker()->topViewController());
             webcam->pushFrame(kWebcamNode, *photo(64, 48)->jpegRepresentation(0.9f));
             ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return camera->hasFrame(); }, 10));
             ASSERT_TRUE(tapTitled("Take Photo"));
         },
         cameraShows},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.source);
        auto c = screenWithSquareOption(true);
        k.pick(*c);
        settle();
        auto maker = c->squareImageMakerController();
        ASSERT_TRUE(maker);
        EXPECT_FALSE(c->photoPickerPopover()) << "closed while the square maker shows";
        c->squareImageMakerControllerDidFinish(*maker);
        driver.advance(0.5);
        driver.runUntilIdle();
        EXPECT_TRUE(k.reopened(*c)) << "reopened as the square maker's fade ends";
        EXPECT_EQ(c->start_view()->layer().presentation().opacity, 0) << "the start view stays hidden";
        EXPECT_FALSE(c->start_view()->layer().hasAnimations());
        settle();
        EXPECT_FALSE(c->squareImageMakerController());
        EXPECT_FALSE(maker->view()->superview());
        EXPECT_TRUE(k.reopened(*c));
        EXPECT_FALSE(c->selected_image());
        if (const auto& popover = c->photoPickerPopover())
            popover->dismissPopoverAnimated(false);
        if (c->modalViewController())
            c->dismissModalViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ImportTest, SquareMakerOkKeepsTheWholePhotoAsTheFirstSnapshot)
{
    struct Case {
        const char* name;
        bool cut;
        int snapshots;
    };
    for (const Case& k : {Case{"cut", true, 2}, Case{"whole", false, 1}}) {
        SCOPED_TRACE(k.name);
        // A fresh installation: the cut of the case before would be restored,
        // and the photo loaded over it would ask first.
        SetUp();
        auto c = screenWithSquareOption(true);
        pickFromLibrary(*c, photo(40, 30));
        settle();
        auto maker = c->squareImageMakerController();
        ASSERT_TRUE(maker);
        const gfx::ImageRef whole = photo(40, 30);
        c->squareImageMakerControllerDidFinish(*maker, whole, k.cut ? photo(30, 30) : nullptr);
        settle();
        EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromSquareMaker);
        EXPECT_FALSE(c->squareImageMakerController());
        ASSERT_TRUE(c->selected_image());
        EXPECT_EQ(c->selected_image()->size(), k.cut ? gfx::Size(30, 30) : gfx::Size(40, 30));
        EXPECT_EQ(c->num_undo_imgs(), k.snapshots);
        ASSERT_TRUE(snapshotExists(0));
        EXPECT_EQ(gfx::Image::fromFile(KestrovaViewController::undo_get_image_path(0))->size(), gfx::Size(40, 30))
            << "the whole photo comes first";
        EXPECT_EQ(c->waiting_view_()->frame(), ui::Rect(0, 0, 1024, 768));
        EXPECT_FALSE(c->waiting_view_()->superview());
        EXPECT_FALSE(c->photoPickerPopover()) << "nothing reopens after OK";
    }
}

TEST_F(ImportTest, ClipboardImageLoadsWithoutTheSquareMaker)
{
    svc::Pasteboard::generalPasteboard()->setImage(*photo(30, 20));
    auto c = screenWithSquareOption(true);
    c->loadFromPasteboard();
    settle();
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromClipboard);
    EXPECT_EQ(c->start_view()->alpha(), 0);
    EXPECT_FALSE(c->squareImageMakerController());
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(30, 20));
}

TEST_F(ImportTest, TheClipboardIsReadBehindTheWaitingViewWithoutFreezingTheEditor)
{
    auto held = std::make_shared<kestrova_test::HeldClipboard>();
    svc::Pasteboard::generalPasteboard()->replaceStore(held);
    auto c = screenWithSquareOption(false);
    c->loadFromPasteboard();
    EXPECT_EQ(c->waiting_view_()->superview(), c->view().get()) << "the tap is answered at once";
    EXPECT_FALSE(c->selected_image());

    held->answer({{{std::string(svc::kPasteboardTypePNG), *photo(30, 20)->pngRepresentation()}}});
    EXPECT_TRUE(waitFor([&] { return c->selected_image() != nullptr; }, 10));
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromClipboard);
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(30, 20));
    svc::Pasteboard::generalPasteboard()->replaceStore(std::make_shared<svc::MemoryPasteboardStore>());
}

// The toolbar's Open offers the clipboard whatever it holds; empty, it says
// so in words the user knows.
TEST_F(ImportTest, EmptyClipboardAsksForACopyFirst)
{
    svc::Pasteboard::generalPasteboard()->setItems({});
    auto c = showMainScreen();
    loadPhoto(*c, 40, 30);
    const gfx::ImageRef shown = c->selected_image();
    const int source = c->fhotoFrom();
    ASSERT_TRUE(tapTitled("Open"));
    ASSERT_TRUE(tapTitled("From Clipboard"));
    settle();
    EXPECT_EQ(alertTitleAndMessage(),
              "Can\u2019t load an image from the clipboard|The clipboard holds no image. Copy an image first.");
    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(c->fhotoFrom(), source);
    EXPECT_EQ(c->selected_image(), shown) << "the photo on screen stays";
}

}  // namespace
