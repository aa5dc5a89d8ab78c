// The working image's files, the save sheet, and the album, clipboard and
// upload it offers.

#include "EditorScreenTest.h"
#include "ShareScreenTest.h"

#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/FlickrFakeService.h"

#include "ShareManager/VTShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "uikit/ActionSheet.h"
#include "uikit/AlertView.h"

#include "services/Pasteboard.h"

#include "network/RoutingTableProvider.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

using editor_test::argbPixels;
using editor_test::blockPhoto;
using editor_test::flatPhoto;

namespace {

using Editor = ImageEditorViewController;

net::IPAddress ip(const std::string& text) { return *net::IPAddress::parse(text); }

// A machine with a default route through a wired interface.
net::RoutingTable online()
{
    return {{{"lo", true, true, {{ip("127.0.0.1"), 8}}}, {"eth0", true, false, {{ip("192.0.2.10"), 24}}}},
            {{ip("0.0.0.0"), 0, "eth0"}}};
}

fnd::Data bytesOf(const fnd::Result<fnd::Data>& encoded)
{
    EXPECT_TRUE(encoded.ok());
    return encoded.ok() ? *encoded : fnd::Data{};
}

std::optional<fnd::Data> fileBytes(const std::string& path)
{
    auto read = fnd::FileManager::readFile(path);
    return read.ok() ? std::optional<fnd::Data>(*read) : std::nullopt;
}

void writeFile(const std::string& path, const fnd::Data& bytes)
{
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(bytes)).ok());
}

class EditorExportTest : public editor_test::EditorScreenTest {
protected:
    void SetUp() override
    {
        EditorScreenTest::SetUp();
        album = testing_support::makeTempFolder("album");
        testing_support::writeSettingsFile("photo_library = " + album + "\n");
        (void)fnd::FileManager::removeItem(Editor::get_main_image_path());
        (void)fnd::FileManager::removeItem(Editor::parked_image_path());
        net::RoutingTableProvider::setCurrent(routes);
    }
    void TearDown() override
    {
        EditorScreenTest::TearDown();
        net::RoutingTableProvider::setCurrent(nullptr);
        testing_support::writeSettingsFile("");
    }

public:
    // Stores the working image file and waits for the write to end.
    void storeWorkingImage()
    {
        editor->save_main_image();
        EXPECT_FALSE(editor->is_main_image_saved());
        ASSERT_TRUE(waitFor([&] { return editor->is_main_image_saved(); }));
    }
    // An album save of an applied result, which parks the working image.
    void parkDuringAlbumSave()
    {
        applyGamma();
        saveToAlbumAndWait();
    }

protected:
    // Mode 4, a gamma preview applied to the full image: the result shown is
    // another picture than `image`.
    void applyGamma()
    {
        editor->setMode(Editor::kModeGamma);
        releaseGammaAt(0.5f);
        ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
        const size_t dones = owner->dones.size();
        editor->on_apply_touched();
        ASSERT_TRUE(waitFor([&] { return owner->dones.size() > dones; }));
        settle();
        ASSERT_NE(editor->img_canvas->image(), editor->image());
    }
    void saveToAlbumAndWait()
    {
        const size_t saves = owner->saves.size();
        editor->on_write_to_saved_photos_touched();
        ASSERT_TRUE(waitFor([&] { return owner->saves.size() > saves; }));
        settle();
    }
    std::vector<std::string> libraryFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(album))
            files.push_back(entry.path());
        return files;
    }
    // The sheet's button of that title, pressed.
    void chooseFromSheet(const std::string& title)
    {
        editor->on_save_results_touched();
        ASSERT_NE(dynamic_cast<ui::ActionSheet*>(driver.visibleAlert()), nullptr);
        ASSERT_TRUE(driver.pressAlertButton(title));
    }
    void expectMessage(const std::string& title, const std::string& message, const std::string& button)
    {
        ui::AlertView* alert = driver.visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), title);
        EXPECT_EQ(alert->message(), message);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), button);
    }

    std::string album;
    std::shared_ptr<net::FixedRoutingTable> routes = std::make_shared<net::FixedRoutingTable>(online());
};

// ---- files

TEST_F(EditorExportTest, TheWorkingImageFilesHoldTheirEncodings)
{
    const struct {
        const char* name;
        std::string path;
        void (EditorExportTest::*store)();
        fnd::Data (*expected)(const gfx::ImageRef& working);
    } cases[] = {
        {"working image, PNG", Editor::get_main_image_path(), &EditorExportTest::storeWorkingImage,
         [](const gfx::ImageRef& working) { return bytesOf(working->pngRepresentation()); }},
        {"parked during an album save, JPEG 0.95", Editor::parked_image_path(), &EditorExportTest::parkDuringAlbumSave,
         [](const gfx::ImageRef& working) { return bytesOf(working->jpegRepresentation(0.95f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(blockPhoto(300, 200));
        const gfx::ImageRef working = editor->image();
        (this->*c.store)();
        EXPECT_EQ(fileBytes(c.path), c.expected(working));
    }
}

TEST_F(EditorExportTest, ReadingTheWorkingImageBackRunsWhatWaitsForIt)
{
    open(blockPhoto(300, 200));
    const gfx::ImageRef stored = flatPhoto(300, 200, 20, 140, 220);
    const fnd::Data png = bytesOf(stored->pngRepresentation());
    const struct {
        const char* name;
        std::optional<fnd::Data> content;  // none: no file
    } unusable[] = {
        {"missing", std::nullopt},
        {"truncated", fnd::Data(png.begin(), png.begin() + ptrdiff_t(png.size() / 2))},
        {"not an image", fnd::Data{'h', 'e', 'l', 'l', 'o'}},
    };
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "pending reset" : "pending apply");
        editor->setMode(Editor::kModeGamma);
        releaseGammaAt(0.5f);
        ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
        editor->wait_for_main_image(reset, !reset);
        const gfx::ImageRef before = editor->image();
        for (const auto& u : unusable) {
            SCOPED_TRACE(u.name);
            (void)fnd::FileManager::removeItem(Editor::get_main_image_path());
            if (u.content)
                writeFile(Editor::get_main_image_path(), *u.content);
            testing_support::LogCapture log;
            editor->load_main_image();
            ASSERT_TRUE(waitFor([&] { return log.contains("no working image to read back"); })) << log.text();
            settle();
            EXPECT_EQ(editor->image(), before);
            EXPECT_TRUE(gamma().has_changed());
            EXPECT_EQ(editor->alert_applying_changes(), nullptr);
        }

        // The file there at last: it replaces the image and what waited runs.
        writeFile(Editor::get_main_image_path(), png);
        const size_t dones = owner->dones.size();
        editor->load_main_image();
        ASSERT_TRUE(waitFor([&] { return editor->image() != before; }));
        EXPECT_EQ(argbPixels(editor->image()), argbPixels(stored));
        if (reset) {
            // The tool starts again from the picture read back.
            ASSERT_TRUE(waitFor([&] { return !gamma().has_changed(); }));
            settle();
            EXPECT_EQ(argbPixels(editor->img_canvas->image()), argbPixels(stored));
            EXPECT_EQ(owner->dones.size(), dones);
        } else {
            // The apply runs on the picture read back, then ends the editing.
            ASSERT_TRUE(waitFor([&] { return owner->dones.size() > dones; }));
            EXPECT_EQ(owner->dones.back().image->pixelWidth(), 300);
            EXPECT_NE(argbPixels(owner->dones.back().image), argbPixels(before));
        }
        // Each waiting step ran once.
        const gfx::ImageRef after = editor->image();
        editor->load_main_image();
        ASSERT_TRUE(waitFor([&] { return editor->image() != after; }));
        settle();
        EXPECT_EQ(owner->dones.size(), reset ? dones : dones + 1);
        editor->setMode(Editor::kModePreview);
        settle();
    }
}

// A write that dies before the new file is in place leaves the old one whole.
TEST_F(EditorExportTest, AFailedWriteKeepsThePreviousFile)
{
    const struct {
        const char* name;
        std::string path;
        void (EditorExportTest::*store)();
    } cases[] = {
        {"working image", Editor::get_main_image_path(), &EditorExportTest::storeWorkingImage},
        {"parked image", Editor::parked_image_path(), &EditorExportTest::parkDuringAlbumSave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(blockPhoto(300, 200));
        const fnd::Data previous = bytesOf(flatPhoto(30, 20, 1, 2, 3)->pngRepresentation());
        writeFile(c.path, previous);
        testing_support::LogCapture log;
        testing_support::ScopedAtomicWriteHook failing([path = c.path](auto stage, const std::string& target) {
            return stage == fnd::FileManager::AtomicWriteStage::Commit && target == path ? EIO : 0;
        });
        (this->*c.store)();
        EXPECT_TRUE(log.contains("cannot store the")) << log.text();
        EXPECT_EQ(fileBytes(c.path), previous);
    }
}

TEST_F(EditorExportTest, TheProgressOverlayWaitsForTheWorkingImageWrite)
{
    open(blockPhoto(300, 200));
    driver.window().addSubview(editor->createProgressView());
    editor->save_main_image();
    editor->hide_progress();
    settle();
    ASSERT_NE(editor->alert_applying_changes(), nullptr);
    EXPECT_EQ(editor->alert_applying_changes()->alpha(), 1);

    ASSERT_TRUE(waitFor([&] { return editor->is_main_image_saved(); }));
    settle();
    EXPECT_EQ(editor->alert_applying_changes(), nullptr);
}

// ---- the album

TEST_F(EditorExportTest, AnAlbumSaveOfTheImageItselfKeepsItInMemory)
{
    open(blockPhoto(300, 200));
    const gfx::ImageRef working = editor->image();
    editor->on_write_to_saved_photos_touched();
    EXPECT_EQ(editor->waiting_view->superview(), editor->view().get());
    ASSERT_TRUE(waitFor([&] { return !owner->saves.empty(); }));
    EXPECT_EQ(owner->saves[0].image, nullptr);
    EXPECT_EQ(editor->image(), working);
    EXPECT_FALSE(fnd::FileManager::fileExists(Editor::parked_image_path()));
    EXPECT_EQ(editor->waiting_view->superview(), nullptr);
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    const auto files = libraryFiles();
    ASSERT_EQ(files.size(), 1u);
    const gfx::ImageRef saved = gfx::Image::decodeFile(files[0]).value();
    EXPECT_EQ(saved->pixelWidth(), 300);
    EXPECT_EQ(saved->pixelHeight(), 200);
}

// A separate result parks the working image in a file while the album save
// runs; it comes back as the parked JPEG, from memory when the file is gone,
// and stays where it was when it cannot be parked.
TEST_F(EditorExportTest, ASeparateResultParksTheWorkingImage)
{
    enum class Back { FromTheFile, Kept };
    const struct {
        const char* name;
        fnd::FileManager::AtomicWriteHook hook;
        Back back;
    } cases[] = {
        {"parked and read back", {}, Back::FromTheFile},
        {"file removed meanwhile",
         [album = album](auto stage, const std::string& target) {
             // The album's file is being made: the parked one is in place by now.
             if (stage == fnd::FileManager::AtomicWriteStage::Create && target.rfind(album, 0) == 0)
                 (void)fnd::FileManager::removeItem(Editor::parked_image_path());
             return 0;
         },
         Back::FromTheFile},
        {"Documents not writable",
         [](auto, const std::string& target) { return target == Editor::parked_image_path() ? EACCES : 0; },
         Back::Kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)fnd::FileManager::removeItem(Editor::parked_image_path());
        owner->saves.clear();
        open(blockPhoto(300, 200));
        applyGamma();
        const gfx::ImageRef working = editor->image();
        const gfx::ImageRef result = editor->img_canvas->image();
        const size_t files = libraryFiles().size();
        {
            testing_support::ScopedAtomicWriteHook hook(c.hook);
            saveToAlbumAndWait();
        }
        ASSERT_EQ(owner->saves.size(), 1u);
        EXPECT_EQ(owner->saves[0].image, nullptr);
        EXPECT_TRUE(owner->saves[0].has_changed);
        EXPECT_EQ(editor->waiting_view->superview(), nullptr);
        EXPECT_EQ(driver.visibleAlert(), nullptr);
        ASSERT_EQ(libraryFiles().size(), files + 1);
        ASSERT_NE(editor->image(), nullptr);
        if (c.back == Back::Kept) {
            EXPECT_EQ(editor->image(), working);
        } else {
            EXPECT_NE(editor->image(), working);
            const gfx::ImageRef jpeg = gfx::Image::decode(bytesOf(working->jpegRepresentation(0.95f))).value();
            EXPECT_EQ(argbPixels(editor->image()), argbPixels(jpeg));
        }
        EXPECT_EQ(editor->img_canvas->image(), result);
    }
}

TEST_F(EditorExportTest, AFailedAlbumWriteIsReported)
{
    const std::string plain = album + "/not-a-folder";
    std::ofstream(plain) << "x";
    testing_support::writeSettingsFile("photo_library = " + plain + "\n");
    open(blockPhoto(300, 200));
    const gfx::ImageRef working = editor->image();
    editor->on_write_to_saved_photos_touched();
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    expectMessage("", "Error saving image to photo albums.", "OK");
    EXPECT_TRUE(owner->saves.empty());
    EXPECT_EQ(editor->waiting_view->superview(), nullptr);
    EXPECT_EQ(editor->image(), working);
}

TEST_F(EditorExportTest, AnOwnerThatDoesNotHearTheSaveGetsNoAlbumSave)
{
    owner->answers_save = false;
    open(blockPhoto(300, 200));
    chooseFromSheet("Saved Photos Album");
    settle();
    EXPECT_EQ(editor->waiting_view->superview(), nullptr);
    EXPECT_FALSE(fnd::RunLoop::main().runUntil([&] { return !libraryFiles().empty(); }, 0.5));
    EXPECT_TRUE(owner->saves.empty());
}

TEST_F(EditorExportTest, UnappliedChangesApplyBeforeTheAlbumSave)
{
    open(blockPhoto(300, 200));
    const gfx::ImageRef original = editor->image();
    editor->setMode(Editor::kModeGamma);
    releaseGammaAt(0.5f);
    ASSERT_TRUE(waitFor([&] { return editor->btn_apply->isEnabled(); }));
    editor->on_write_to_saved_photos_touched();
    // The apply first: its overlay, no save yet.
    EXPECT_NE(editor->alert_applying_changes(), nullptr);
    EXPECT_TRUE(owner->saves.empty());
    ASSERT_TRUE(waitFor([&] { return !owner->saves.empty(); }));
    // The apply went on with the save, not with Done.
    EXPECT_TRUE(owner->dones.empty());
    EXPECT_FALSE(gamma().has_changed());
    const auto files = libraryFiles();
    ASSERT_EQ(files.size(), 1u);
    const gfx::ImageRef saved = gfx::Image::decodeFile(files[0]).value();
    // The album holds the applied picture, not the original (JPEG: near).
    const std::vector<uint8_t> applied = argbPixels(editor->img_canvas->image());
    const std::vector<uint8_t> stored = argbPixels(saved), before = argbPixels(original);
    ASSERT_EQ(stored.size(), applied.size());
    for (size_t i = 1; i < stored.size(); i += 4 * 1013) {
        EXPECT_NEAR(stored[i], applied[i], 6) << i;
    }
    EXPECT_NE(applied, before);
}

// ---- the sheet, the clipboard and the upload

TEST_F(EditorExportTest, TheSaveSheetOffersThreeWaysAndATouchOutsideCancels)
{
    open(blockPhoto(300, 200));
    ASSERT_TRUE(tapTitled("Save"));
    auto* sheet = dynamic_cast<ui::ActionSheet*>(driver.visibleAlert());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet, editor->save_sheet().get());
    EXPECT_EQ(sheet->title(), "Where to save image?");
    std::vector<std::string> titles;
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
        titles.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(titles, (std::vector<std::string>{"Saved Photos Album", "Upload", "Copy To Clipboard", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);

    const int64_t clipboard = svc::Pasteboard::generalPasteboard()->changeCount();
    driver.tap(ui::Point(2, 2));
    settle();
    EXPECT_EQ(driver.visibleAlert(), nullptr);
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    EXPECT_EQ(editor->waiting_view->superview(), nullptr);
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->changeCount(), clipboard);
    EXPECT_TRUE(libraryFiles().empty());
}

TEST_F(EditorExportTest, CopyPutsTheResultOnTheGeneralPasteboard)
{
    open(blockPhoto(300, 200));
    chooseFromSheet("Copy To Clipboard");
    EXPECT_EQ(editor->waiting_view->superview(), editor->view().get());
    ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
    expectMessage("", "Image has been copied to clipboard", "OK");
    EXPECT_EQ(editor->waiting_view->superview(), nullptr);
    const gfx::ImageRef copied = svc::Pasteboard::generalPasteboard()->image();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(argbPixels(copied), argbPixels(editor->get_result_image()));
}

TEST_F(EditorExportTest, UploadNeedsTheNetworkAndPresentsTheChooser)
{
    const struct {
        const char* name;
        std::optional<net::RoutingTable> table;  // none: the flags cannot be read
        bool presents;
    } cases[] = {
        {"online", online(), true},
        {"no routes", net::RoutingTable{}, false},
        {"unreadable flags", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routes->setTable(c.table);
        open(blockPhoto(300, 200));
        testing::internal::CaptureStdout();
        chooseFromSheet("Upload");
        settle();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find("Error. Could not recover network reachability flags\n") != std::string::npos,
                  !c.table.has_value())
            << said;
        if (!c.presents) {
            expectMessage("Network is not available", "Please, try again later", "Dismiss");
            EXPECT_EQ(editor->presentedViewController(), nullptr);
            ASSERT_TRUE(driver.pressAlertButton("Dismiss"));
            settle();
            continue;
        }
        EXPECT_EQ(driver.visibleAlert(), nullptr);
        const auto& chooser = editor->image_service_select_vc();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(editor->presentedViewController(), chooser);
        EXPECT_EQ(chooser->image(), editor->get_result_image());
        EXPECT_EQ(chooser->delegate().get(), static_cast<ImageServiceSelectViewControllerDelegate*>(editor.get()));
        chooser->onCancelTouched(nullptr);
        settle();
        EXPECT_EQ(editor->presentedViewController(), nullptr);
    }
}

// ---- end to end, online, through the sheet

// The JPEG of the multipart body's "image/jpeg" part.
gfx::ImageRef uploadedJPEG(const std::string& body)
{
    const std::string delimiter = "\r\n" + body.substr(0, body.find("\r\n"));
    const std::string header = "Content-Type: image/jpeg\r\n\r\n";
    const size_t start = body.find(header);
    if (start == std::string::npos)
        return nullptr;
    const size_t from = start + header.size();
    const size_t to = body.find(delimiter, from);
    if (to == std::string::npos)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data() + from);
    auto decoded = gfx::Image::decode(std::span<const uint8_t>(bytes, to - from));
    return decoded.ok() ? *decoded : nullptr;
}

TEST_F(EditorExportTest, AnEditedResultLeavesThroughEachWay)
{
    // Flickr's fake on the loopback, signed in by a stored token; its
    // settings beside the album's.
    auto flickr = testing_support::FlickrFakeService::start();
    ASSERT_TRUE(flickr);
    testing_support::writeSettingsFile(flickr->settings() + "photo_library = " + album + "\n");
    fnd::UserDefaults::standard().setObject(fnd::Value(testing_support::FlickrFakeService::kToken),
                                            kFlickrAuthTokenKey);
    const std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    const std::shared_ptr<ui::ApplicationDelegate> previousDelegate = ui::Application::sharedApplication().delegate();

    const struct {
        const char* name;
        std::function<void()> edit;
        int width, height;
    } cases[] = {
        {"gamma applied", [this] { applyGamma(); }, 300, 200},
        {"turned clockwise",
         [this] {
             editor->setMode(Editor::kModeRotate);
             settle();
             editor->on_rotate_cw_touched();
             settle();
         },
         200, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(blockPhoto(300, 200));
        // The caption form comes over the screens of the application's window.
        for (const auto& window : ui::Application::sharedApplication().windows())
            if (window.get() == &driver.window())
                ui::Application::sharedApplication().setDelegate(std::make_shared<share_test::WindowDelegate>(window));
        c.edit();
        const gfx::ImageRef result = editor->get_result_image();
        ASSERT_EQ(int(result->pixelWidth()), c.width);
        ASSERT_EQ(int(result->pixelHeight()), c.height);

        const size_t saves = owner->saves.size();
        const std::vector<std::string> before = libraryFiles();
        chooseFromSheet("Saved Photos Album");
        ASSERT_TRUE(waitFor([&] { return owner->saves.size() > saves; }));
        settle();
        std::vector<std::string> added;
        for (const std::string& file : libraryFiles())
            if (std::find(before.begin(), before.end(), file) == before.end())
                added.push_back(file);
        ASSERT_EQ(added.size(), 1u);
        const gfx::ImageRef saved = gfx::Image::decodeFile(added[0]).value();
        EXPECT_EQ(int(saved->pixelWidth()), c.width);
        EXPECT_EQ(int(saved->pixelHeight()), c.height);

        chooseFromSheet("Copy To Clipboard");
        ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();
        const gfx::ImageRef copied = svc::Pasteboard::generalPasteboard()->image();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(argbPixels(copied), argbPixels(result));

        chooseFromSheet("Upload");
        settle();
        const auto chooser = editor->image_service_select_vc();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(editor->presentedViewController(), chooser);
        ASSERT_NE(chooser->image(), nullptr);
        EXPECT_EQ(argbPixels(chooser->image()), argbPixels(result));

        // Flickr: the caption form over the chooser, whose Upload sends the
        // result to the service.
        ASSERT_TRUE(tapTitled("Flickr"));
        settle();
        const auto form = manager->imageServicePreUploadingViewController();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->view()->superview(), chooser->view().get());
        ASSERT_TRUE(driver.tap(driver.findByTitle("Upload")));
        settle();  // the form fades out before it hands the result over
        ASSERT_TRUE(waitFor([&] {
            return driver.visibleAlert() && driver.visibleAlert()->message() == "Image uploaded to Flickr";
        })) << flickr->log();
        const gfx::ImageRef uploaded = uploadedJPEG(flickr->uploadBody());
        ASSERT_NE(uploaded, nullptr) << "no JPEG in the upload";
        EXPECT_EQ(int(uploaded->pixelWidth()), c.width);
        EXPECT_EQ(int(uploaded->pixelHeight()), c.height);
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();

        ASSERT_TRUE(tapTitled("Cancel"));
        EXPECT_EQ(editor->presentedViewController(), nullptr);
    }
    fnd::UserDefaults::standard().removeObjectForKey(kFlickrAuthTokenKey);
    ui::Application::sharedApplication().setDelegate(previousDelegate);
}

}  // namespace
