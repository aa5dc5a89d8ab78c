#include "FileListWPreview/DocumentsViewController.h"
#include "FileListWPreview/FileNameCell.h"

#include "PictureFiles.h"
#include "support/ScreenTest.h"

namespace {

using namespace filelist_test;

struct RecordingBrowserDelegate : DocumentsViewControllerDelegate {
    void startProgressForController(DocumentsViewController&) override { events.push_back("progress"); }
    void chooseImage(const gfx::ImageRef& image, DocumentsViewController&) override
    {
        events.push_back("image");
        chosen = image;
    }
    void documentsViewControllerDidFinish(DocumentsViewController&) override { events.push_back("finish"); }
    std::vector<std::string> events;
    gfx::ImageRef chosen;
};

TEST(FileNameCellText, SizeInKilobytesBelowAMegabyteElseMegabytes)
{
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 KB"}, {10239, "9 KB"}, {1048575, "1023 KB"}, {1048576, "1.0 MB"}, {5 * 1048576 + 524288, "5.5 MB"}};
    for (auto [bytes, text] : cases)
        EXPECT_EQ(FileNameCell::sizeText(bytes), text) << bytes;
}

class EarlierDocumentsBrowserTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        fnd::FileManager::removeItem(fnd::Paths::documentsDirectory());
        fnd::FileManager::createDirectory(fnd::Paths::documentsDirectory());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : browser->files())
            out.push_back(e.name);
        return out;
    }
    std::shared_ptr<RecordingBrowserDelegate> delegate = std::make_shared<RecordingBrowserDelegate>();
    std::shared_ptr<DocumentsViewController> browser;
};

TEST_F(EarlierDocumentsBrowserTest, ListsFiveImageTypesAndRecountsEveryFourSeconds)
{
    for (const char* name : {"a.PNG", "b.jpeg", "c.gif", "d.bmp", "e.tiff", "f.txt"})
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath(name), std::string("x")));
    writeJPEG(documentsPath("g.jpg"), 20, 20);
    browser = std::make_shared<DocumentsViewController>();
    browser->setDelegate(delegate);
    show(browser);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.PNG", "b.jpeg", "c.gif", "d.bmp", "g.jpg"}));

    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(documentsPath("h.png"), std::string("x")));
    driver.advance(3.9);
    EXPECT_EQ(browser->files().size(), 5u);
    driver.advance(0.2);
    EXPECT_EQ(browser->files().size(), 6u);
    EXPECT_EQ(browser->table()->numberOfRowsInSection(0), 6);
}

TEST_F(EarlierDocumentsBrowserTest, ChoosingHandsTheImageOverOnTheNextTurnBelowNineThousandPixels)
{
    writeJPEG(documentsPath("a.jpg"), 40, 30);
    writeJPEG(documentsPath("b.jpg"), 9000, 4);
    browser = std::make_shared<DocumentsViewController>();
    browser->setDelegate(delegate);
    show(browser);

    browser->tableViewDidSelectRowAtIndexPath(*browser->table(), ui::IndexPath::forRow(1, 0));
    driver.runUntilIdle();
    EXPECT_TRUE(delegate->events.empty()) << "a 9000-pixel picture is only deselected";

    browser->tableViewDidSelectRowAtIndexPath(*browser->table(), ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(delegate->events, std::vector<std::string>{"progress"});
    driver.runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"progress", "image"}));
    EXPECT_EQ(delegate->chosen->pixelWidth(), 40);

    browser->cancelButtonClick();
    EXPECT_EQ(delegate->events.back(), "finish");
}

}  // namespace
