#include "services/DesktopServices.h"
#include "services/Pasteboard.h"
#include "services/TestPicture.h"

#include "foundation/FileManager.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"
#include "uikit/Application.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>

namespace {

using testing_support::readFileText;

// The general pasteboard on the clipboard of a private X display, with SDL's
// video (what the window front end runs) serving the text.
class DesktopClipboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::findProgram("Xvfb") || !testing_support::findProgram("xclip"))
            GTEST_SKIP() << "needs Xvfb and xclip (scripts/deps installs them)";
        folder_ = testing_support::makeTempFolder("clipboard");
        display_ = std::make_unique<testing_support::VirtualDisplay>(folder_, folder_ + "/xvfb.log");
        ASSERT_TRUE(display_->isRunning()) << readFileText(folder_ + "/xvfb.log");
        setenv("DISPLAY", display_->name().c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        svc::installDesktopServices();
        general_ = svc::Pasteboard::generalPasteboard();
    }
    void TearDown() override
    {
        svc::Pasteboard::generalPasteboard()->replaceStore(std::make_shared<svc::MemoryPasteboardStore>());
        ui::Application::sharedApplication().reset();
        owner_.reset();
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_Quit();
    }

    // Another program owns the clipboard, offering `bytes` as `target`.
    void offer(const std::string& target, const fnd::Data& bytes)
    {
        const std::string path = folder_ + "/offered";
        ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, bytes));
        owner_ = std::make_unique<testing_support::ChildProcess>(
            std::vector<std::string>{*testing_support::findProgram("xclip"), "-quiet", "-selection", "clipboard", "-t",
                                     target, "-i", path},
            std::vector<std::string>{}, folder_ + "/owner.log");
        ASSERT_TRUE(testing_support::waitUntil([&] { return targets().find(target) != std::string::npos; }, 10))
            << readFileText(folder_ + "/owner.log");
    }

    // What a desktop program reads from the clipboard as `target`, while the
    // test serves SDL's side of the clipboard.
    std::string readAsDesktopProgram(const std::string& target)
    {
        const std::string out = folder_ + "/read-" + std::to_string(++reads_);
        testing_support::ChildProcess reader(
            {*testing_support::findProgram("xclip"), "-selection", "clipboard", "-t", target, "-o"}, {}, out);
        testing_support::waitUntil(
            [&] {
                SDL_PumpEvents();
                return !reader.running();
            },
            10);
        return readFileText(out);
    }
    std::string targets() { return readAsDesktopProgram("TARGETS"); }

    std::string folder_;
    std::unique_ptr<testing_support::VirtualDisplay> display_;
    std::unique_ptr<testing_support::ChildProcess> owner_;
    std::shared_ptr<svc::Pasteboard> general_;
    int reads_ = 0;
};

TEST_F(DesktopClipboardTest, PicturesComeFromAndGoToOtherPrograms)
{
    EXPECT_FALSE(general_->image()) << "the display's clipboard starts empty";
    EXPECT_FALSE(general_->string());

    const auto picture = services_test::makeTestPicture(7, 4);
    offer("image/png", *picture->pngRepresentation());
    auto pasted = general_->image();
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(services_test::samePicture(*pasted, *picture));

    const auto other = services_test::makeTestPicture(3, 9);
    const int64_t before = general_->changeCount();
    general_->setImage(*other);
    EXPECT_EQ(general_->changeCount(), before + 1);
    std::string copied;
    ASSERT_TRUE(testing_support::waitUntil(
        [&] {
            copied = readAsDesktopProgram("image/png");
            auto decoded = gfx::Image::decode(fnd::Data(copied.begin(), copied.end()));
            return decoded && services_test::samePicture(**decoded, *other);
        },
        10));
    // The previous owner gave the clipboard up and ended.
    EXPECT_TRUE(owner_->waitExit(10).has_value());
}

TEST_F(DesktopClipboardTest, TextGoesThroughTheWindowFrontEndsClipboard)
{
    general_->setString("1A2B3C");
    EXPECT_EQ(readAsDesktopProgram("UTF8_STRING"), "1A2B3C");
    EXPECT_EQ(general_->string(), "1A2B3C");
    EXPECT_FALSE(general_->image());
}

TEST_F(DesktopClipboardTest, OutsideDataThatIsTooLargeOrNotAPictureGivesNoImage)
{
    struct Case {
        const char* name;
        fnd::Data bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"garbage", fnd::Data{'n', 'o', 't', ' ', 'p', 'n', 'g'}, "not a picture"},
        {"64 MiB + 1", fnd::Data(svc::Pasteboard::kMaxDataSize + 1, 0x89), "xclip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offer("image/png", c.bytes);
        testing_support::LogCapture log;
        EXPECT_FALSE(general_->image());
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

TEST_F(DesktopClipboardTest, AnOwnerThatNeverAnswersGivesNoImage)
{
    offer("image/png", *services_test::makeTestPicture()->pngRepresentation());
    ASSERT_GT(owner_->pid(), 0);
    kill(owner_->pid(), SIGSTOP);
    testing_support::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(general_->image());
    // Not a speed check: without the limit the read would never return.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5);
    EXPECT_TRUE(log.contains("gave no answer")) << log.text();
    kill(owner_->pid(), SIGCONT);
}

}  // namespace
