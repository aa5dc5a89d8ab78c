#include "FileListWPreview/FileListCell.h"
#include "FileListWPreview/FileListViewController.h"
#include "FileListWPreview/VTImageLoader.h"
#include "FileListWPreview/VTImageManipulatingUtils.h"
#include "FileListWPreview/VTImagesCache.h"
#include "FileListWPreview/VTiPhoneOSFileExtensions.h"

#include "PictureFiles.h"
#include "support/ScreenTest.h"

#include "uikit/AlertView.h"

#include "foundation/RunLoop.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace filelist_test;

struct RecordingListDelegate : FileListViewControllerDelegate {
    void on_file_selected(const std::string& path, FileListViewController&) override { selected.push_back(path); }
    void on_dismiss(FileListViewController&) override { ++dismissed; }
    std::optional<std::string> file_list_vc_bottom_text(FileListViewController&) override { return "3 photos"; }
    std::vector<std::string> selected;
    int dismissed = 0;
};

struct RecordingHelpDelegate : DocumentsHelpViewControllerDelegate {
    void documentsHelpViewControllerDidFinish(DocumentsHelpViewController&) override { ++finished; }
    int finished = 0;
};

void touch(const std::string& path, double secondsAfterEpoch)
{
    timespec times[2] = {{time_t(secondsAfterEpoch), 0}, {time_t(secondsAfterEpoch), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class FileListScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        fnd::FileManager::removeItem(fnd::Paths::documentsDirectory());
        fnd::FileManager::createDirectory(fnd::Paths::documentsDirectory());
        fnd::FileManager::removeItem(VTImagesCache::cacheFilePath());
        VTImagesCache::getGlobalImagesCache().removeAllImages();
    }
    void TearDown() override
    {
        VTImageLoader::getStaticInstance().cancelAllRunningRequests();
        fnd::RunLoop::main().runUntil([] { return !VTImageLoader::getStaticInstance().isRunning(); }, 10);
    }

    std::shared_ptr<FileListViewController> showList()
    {
        list = std::make_shared<FileListViewController>();
        list->setFullDir(fnd::Paths::documentsDirectory());
        list->setFileMask(std::string(K_SUPPORTED_IMAGE_EXT_COMMA_SEPAR_LIST));
        list->setDelegate(delegate);
        return show(list);
    }
    std::vector<std::string> shownNames() const
    {
        std::vector<std::string> names;
        for (const auto& f : list->fileArray())
            names.push_back(f.filename);
        return names;
    }
    FileListCell* cellAt(int row)
    {
        return dynamic_cast<FileListCell*>(list->m_table()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).get());
    }
    bool waitForThumbnails(int rows)
    {
        return fnd::RunLoop::main().runUntil(
            [&] {
                for (int r = 0; r < rows; ++r)
                    if (cellAt(r)->img_dirorfile()->isHidden())
                        return false;
                return true;
            },
            20);
    }

    std::shared_ptr<RecordingListDelegate> delegate = std::make_shared<RecordingListDelegate>();
    std::shared_ptr<FileListViewController> list;
};

TEST_F(FileListScreenTest, ListsMaskedFilesWithSizeTextAndToolbarText)
{
    writeJPEG(documentsPath("a.JPG"), 20, 20);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("b.txt"), std::string(10, 'x')));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("c"), std::string(10, 'x')));
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("big.png"), std::string(10239, 'x')));
    fnd::FileManager::createDirectory(documentsPath("sub"));
    showList();
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.JPG", "big.png"}));
    EXPECT_EQ(cellAt(1)->lbl_filesize()->text(), "Size: 9 Kb");
    EXPECT_EQ(cellAt(1)->lbl_date()->text(), list->fileArray()[1].date);
    EXPECT_EQ(list->lbl_bottom_text()->text(), "3 photos");
    EXPECT_TRUE(list->m_table()->isScrollEnabled());
}

TEST_F(FileListScreenTest, RefreshesEveryFiveSecondsOnlyWhenSomethingShownChanged)
{
    writeJPEG(documentsPath("a.jpg"), 20, 20);
    showList();
    ASSERT_EQ(shownNames(), std::vector<std::string>{"a.jpg"});

    writeJPEG(documentsPath("b.jpg"), 20, 20);
    driver.advance(4.9);
    EXPECT_EQ(shownNames().size(), 1u);
    driver.advance(0.2);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    // A rename keeps the count: nothing changes on screen.
    ASSERT_TRUE(fnd::FileManager::moveItem(documentsPath("b.jpg"), documentsPath("z.jpg")));
    driver.advance(5);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));

    // A visible row's file a minute later replaces the list.
    auto attributes = fnd::FileManager::attributesOfItem(documentsPath("a.jpg"));
    touch(documentsPath("a.jpg"), attributes->modificationDate.timeIntervalSince1970() + 60);
    driver.advance(5);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg", "z.jpg"}));

    // Emptied: the empty view, no scrolling.
    fnd::FileManager::removeItem(documentsPath("a.jpg"));
    fnd::FileManager::removeItem(documentsPath("z.jpg"));
    driver.advance(5);
    EXPECT_TRUE(list->fileArray().empty());
    ASSERT_TRUE(list->viewIfFileListIsEmpty());
    EXPECT_EQ(list->viewIfFileListIsEmpty()->superview(), list->m_table());
    EXPECT_FALSE(list->m_table()->isScrollEnabled());
}

TEST_F(FileListScreenTest, DisappearingStopsTheTimerAndSavesThenDropsTheThumbnails)
{
    writeJPEG(documentsPath("a.jpg"), 200, 100);
    showList();
    ASSERT_TRUE(waitForThumbnails(1));
    const std::string key = fnd::Paths::documentsDirectory() + "/a.jpg";
    ASSERT_TRUE(VTImagesCache::getGlobalImagesCache().getImageWithId(key, VTImagesCache::kPreviewImagesGroup));

    list->viewWillDisappear(false);
    EXPECT_FALSE(list->isRefreshTimerRunning());
    EXPECT_TRUE(VTImagesCache::getGlobalImagesCache().cacheExists());
    EXPECT_FALSE(VTImagesCache::getGlobalImagesCache().getImageWithId(key, VTImagesCache::kPreviewImagesGroup));
    writeJPEG(documentsPath("b.jpg"), 20, 20);
    driver.advance(6);
    EXPECT_EQ(list->fileArray().size(), 1u) << "no refresh after disappearing";

    // Appearing again loads the saved thumbnail, so nothing is decoded.
    int decodes = 0;
    VTImageLoader::getStaticInstance().setDecoderForTesting([&](const std::string&) {
        ++decodes;
        return gfx::ImageRef();
    });
    fnd::FileManager::removeItem(documentsPath("b.jpg"));
    list->viewWillAppear(false);
    list->m_table()->reloadData();
    EXPECT_FALSE(cellAt(0)->img_dirorfile()->isHidden());
    fnd::RunLoop::main().runUntil([] { return !VTImageLoader::getStaticInstance().isRunning(); }, 5);
    EXPECT_EQ(decodes, 0);
    VTImageLoader::getStaticInstance().setDecoderForTesting({});
}

TEST_F(FileListScreenTest, TooLargePictureGetsTheFailureThumbnailAndOthersTheirOwn)
{
    writeJPEG(documentsPath("a_wide.jpg"), 7000, 8, 0x00ff00, 0x00ff00);
    writeJPEG(documentsPath("b_fits.jpg"), 6999, 8, 0x2060c0, 0x2060c0);
    showList();
    ASSERT_TRUE(waitForThumbnails(2));

    auto cross = VTImageManipulatingUtils::getCroppedImageFromImage(gfx::Image::named("cross.png"), {90, 90}, 0);
    ASSERT_TRUE(cross);
    auto wide = cellAt(0)->img_dirorfile()->image();
    EXPECT_TRUE(wide->bitmap()->samePixels(*cross->bitmap()));
    auto own = cellAt(1)->img_dirorfile()->image();
    EXPECT_EQ(own->pixelWidth(), 90);
    EXPECT_EQ(own->pixelHeight(), 90);
    EXPECT_TRUE(nearColour(argbAt(*own->bitmap(), 45, 45), 0xff2060c0));

    // Both are cached, tied to the date text shown.
    auto& cache = VTImagesCache::getGlobalImagesCache();
    const std::string wideKey = fnd::Paths::documentsDirectory() + "/a_wide.jpg";
    EXPECT_EQ(cache.imageWithId(wideKey, VTImagesCache::kPreviewImagesGroup, list->fileArray()[0].date), wide);
    EXPECT_FALSE(cache.imageWithId(wideKey, VTImagesCache::kPreviewImagesGroup, std::string("Jan 01 00:00")));
}

TEST_F(FileListScreenTest, ATransparentPictureIsShownOnTheWhiteItIsEditedOnThroughTheCacheToo)
{
    // Clear on the left half, half-covering red on the right: nothing of the
    // cell beneath ("Loading preview...") may show through either.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pixels.insert(pixels.end(),
                          x < 20 ? std::initializer_list<uint8_t>{0, 0, 0, 0}
                                 : std::initializer_list<uint8_t>{128, 0, 0, 128});
    auto png = gfx::encodePNG(*gfx::Bitmap::create(40, 40, gfx::AlphaInfo::PremultipliedLast, pixels).value());
    ASSERT_TRUE(png);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("clear.png"), std::span<const uint8_t>(*png)));
    showList();
    ASSERT_TRUE(waitForThumbnails(1));

    auto thumbnail = cellAt(0)->img_dirorfile()->image();
    ASSERT_TRUE(thumbnail);
    EXPECT_TRUE(thumbnail->bitmap()->isOpaque());
    EXPECT_TRUE(nearColour(argbAt(*thumbnail->bitmap(), 10, 45), 0xffffffff, 2))
        << std::hex << argbAt(*thumbnail->bitmap(), 10, 45);
    EXPECT_TRUE(nearColour(argbAt(*thumbnail->bitmap(), 80, 45), 0xffff7f7f, 3))
        << std::hex << argbAt(*thumbnail->bitmap(), 80, 45);

    // Stored as JPEG, the cached thumbnail comes back as shown, not on black.
    VTImagesCache::getGlobalImagesCache().save();
    VTImagesCache::getGlobalImagesCache().load();
    auto cached = VTImagesCache::getGlobalImagesCache().imageWithId(
        fnd::Paths::documentsDirectory() + "/clear.png", VTImagesCache::kPreviewImagesGroup, list->fileArray()[0].date);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(nearColour(argbAt(*cached->bitmap(), 10, 45), 0xffffffff, 12));
}

TEST_F(FileListScreenTest, DestroyedCellIsNeverTouchedByItsPendingLoad)
{
    writeJPEG(documentsPath("a.jpg"), 20, 20);
    std::weak_ptr<FileListCell> watched;
    {
        auto cell = std::make_shared<FileListCell>();
        cell->myInitWithFileData(fileList(fnd::Paths::documentsDirectory(), std::nullopt).at(0),
                                 fnd::Paths::documentsDirectory());
        watched = cell;
    }
    EXPECT_TRUE(watched.expired());
    fnd::RunLoop::main().runUntil([] { return !VTImageLoader::getStaticInstance().isRunning(); }, 10);
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_FALSE(VTImagesCache::getGlobalImagesCache().getImageWithId(fnd::Paths::documentsDirectory() + "/a.jpg",
                                                                      VTImagesCache::kPreviewImagesGroup))
        << "the withdrawn load stored nothing";
}

TEST_F(FileListScreenTest, ChoosingAFileHandsOverItsPathRelativeToDocuments)
{
    writeJPEG(documentsPath("a.jpg"), 20, 20);
    fnd::FileManager::createDirectory(documentsPath("sub"));
    writeJPEG(documentsPath("sub/name.jpg"), 20, 20);
    showList();
    struct Counting : VTImageLoaderDelegate {
        void imageWithPath(const std::string&, const gfx::ImageRef&) override { ++arrived; }
        int arrived = 0;
    };
    auto pending = std::make_shared<Counting>();
    VTImageLoader::loadImage(documentsPath("a.jpg"), pending);
    list->tableViewDidSelectRowAtIndexPath(*list->m_table(), ui::IndexPath::forRow(0, 0));
    fnd::RunLoop::main().runUntil([] { return !VTImageLoader::getStaticInstance().isRunning(); }, 10);
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(pending->arrived, 0) << "choosing cancels the pending loads";

    auto sub = std::make_shared<FileListViewController>();
    sub->setFullDir(documentsPath("sub"));
    sub->setDelegate(delegate);
    sub->updateFileInfo(nullptr);
    sub->tableViewDidSelectRowAtIndexPath(*sub->m_table(), ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(delegate->selected, (std::vector<std::string>{"a.jpg", "sub/name.jpg"}));
}

TEST_F(FileListScreenTest, SwipeDeletesTheFileAndItsRowUnlessTheDeleteFails)
{
    writeJPEG(documentsPath("a.jpg"), 20, 20);
    writeJPEG(documentsPath("b.jpg"), 20, 20);
    showList();

    auto previous = fnd::FileManager::setRemoveItemHookForTesting([](const std::string&) { return EBUSY; });
    list->tableViewCommitEditingStyle(*list->m_table(), ui::TableViewCellEditingStyle::Delete,
                                      ui::IndexPath::forRow(0, 0));
    fnd::FileManager::setRemoveItemHookForTesting(previous);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(), "Can't delete this file.");
    EXPECT_EQ(driver.visibleAlert()->title(), "");
    driver.pressAlertButton("Ok");

    list->tableViewCommitEditingStyle(*list->m_table(), ui::TableViewCellEditingStyle::Delete,
                                      ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(shownNames(), std::vector<std::string>{"b.jpg"});
    EXPECT_FALSE(fnd::FileManager::fileExists(documentsPath("a.jpg")));
    EXPECT_EQ(list->m_table()->numberOfRowsInSection(0), 1);
}

TEST_F(FileListScreenTest, HelpOverlayPagesAndClosesOnlyAfterItsClosingAnimation)
{
    showList();
    list->btnHelp();
    auto* help = list->documentsHelpViewController();
    ASSERT_TRUE(help);
    list->btnHelp();
    EXPECT_EQ(list->documentsHelpViewController(), help) << "at most one overlay";
    driver.finishAnimations();
    EXPECT_EQ(help->movebleView()->frame().origin.y, 0);

    help->backButtonClick(nullptr);
    driver.finishAnimations();
    EXPECT_EQ(help->helpMovebleView()->frame().origin.x, 0);
    help->nextButtonClick(nullptr);
    help->nextButtonClick(nullptr);
    driver.finishAnimations();
    EXPECT_EQ(help->helpMovebleView()->frame().origin.x, -320);
    EXPECT_EQ(help->backButton()->alpha(), 1.0f);

    help->closeButtonClick(nullptr);
    driver.advance(0.4);
    EXPECT_EQ(list->documentsHelpViewController(), help) << "still closing";
    driver.advance(0.2);
    driver.runUntilIdle();
    EXPECT_FALSE(list->documentsHelpViewController());
}

TEST(DocumentsHelp, DelegateHearsOnlyTheClosingAnimation)
{
    ui::HeadlessDriver driver;
    auto delegate = std::make_shared<RecordingHelpDelegate>();
    auto help = std::make_shared<DocumentsHelpViewController>();
    help->setDelegate(delegate);
    driver.setRootViewController(help);
    driver.finishAnimations();
    help->nextButtonClick(nullptr);
    driver.finishAnimations();
    EXPECT_EQ(delegate->finished, 0);
    help->closeButtonClick(nullptr);
    driver.advance(0.45);
    EXPECT_EQ(delegate->finished, 0);
    driver.finishAnimations();
    EXPECT_EQ(delegate->finished, 1);
}

}  // namespace
