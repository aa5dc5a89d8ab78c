#include "device_services/FakeClipboardManager.h"
#include "device_services/TestPicture.h"
#include "services/DesktopClipboardStore.h"
#include "services/DesktopServices.h"
#include "services/Pasteboard.h"
#include "services/X11Clipboard.h"

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "support/VirtualDisplay.h"
#include "uikit/Application.h"
#include "uikit/TextClipboard.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <set>
#include <sstream>

namespace {

using testing_support::readFileText;

// The bound of every wait for what must come (an answer, a refusal, a
// program's exit): no slowness of a loaded machine reaches it, so only a
// fault fails the wait. The time-outs under test are rows of their own, with
// a peer that never answers.
constexpr double kUnreachedSeconds = 60;

// Another program's reader that takes the first piece of a transfer in
// pieces (INCR) and then takes no more: it stays connected, or goes away.
class StallingReader {
public:
    explicit StallingReader(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &watch);
    }
    ~StallingReader() { quit(); }

    // Asks for `target`, which comes in pieces, and takes the announcement:
    // the owner then puts the first piece.
    bool askForPieces(const std::string& target)
    {
        const xcb_atom_t clipboard = atom("CLIPBOARD"), property = atom("STALLING_READ"), incr = atom("INCR");
        xcb_convert_selection(c_, window_, clipboard, atom(target), property, XCB_CURRENT_TIME);
        xcb_flush(c_);
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(waitFor(XCB_SELECTION_NOTIFY));
        if (!notify || notify->property == XCB_NONE)
            return false;
        std::free(notify);
        // Deleting the INCR announcement asks for the first piece.
        if (propertyType(property, true) != incr)
            return false;
        xcb_flush(c_);
        return true;
    }
    // Asks for `target` and waits until its first piece has arrived.
    bool takeFirstPiece(const std::string& target)
    {
        if (!askForPieces(target))
            return false;
        std::free(waitFor(XCB_PROPERTY_NOTIFY));
        return propertyType(atom("STALLING_READ"), false) != XCB_NONE;
    }

    void quit()
    {
        if (c_)
            xcb_disconnect(c_);
        c_ = nullptr;
    }

private:
    xcb_atom_t atom(const std::string& name)
    {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.c_str()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return found;
    }
    xcb_atom_t propertyType(xcb_atom_t property, bool take)
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, take, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
        const xcb_atom_t type = reply ? reply->type : XCB_NONE;
        std::free(reply);
        return type;
    }
    // The next event of `type` (a new value, for a property).
    xcb_generic_event_t* waitFor(uint8_t type)
    {
        return testing_support::waitUntil(
                   [&] {
                       while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
                           const bool wanted = (event->response_type & 0x7f) == type &&
                               (type != XCB_PROPERTY_NOTIFY ||
                                reinterpret_cast<xcb_property_notify_event_t*>(event)->state == XCB_PROPERTY_NEW_VALUE);
                           if (wanted) {
                               found_ = event;
                               return true;
                           }
                           std::free(event);
                       }
                       return false;
                   },
                   kUnreachedSeconds)
            ? std::exchange(found_, nullptr)
            : nullptr;
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = XCB_NONE;
    xcb_generic_event_t* found_ = nullptr;
};

// Bytes no picture codec compresses, large enough to go in pieces.
fnd::Data largeData(size_t size)
{
    fnd::Data bytes(size);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245 + 12345;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

// A picture of noise, whose PNG is larger than one property: it goes in pieces.
gfx::ImageRef noisePicture(int width, int height)
{
    fnd::Data pixels = largeData(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = 255;  // opaque: premultiplying changes nothing
    return gfx::Image::make(*gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, pixels));
}

std::set<std::string> linesOf(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// The general pasteboard on the clipboard of a private X display; other
// programs are xclip.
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
        svc::installDesktopServices();
        general_ = svc::Pasteboard::generalPasteboard();
    }
    void TearDown() override
    {
        svc::Pasteboard::generalPasteboard()->replaceStore(std::make_shared<svc::MemoryPasteboardStore>());
        ui::TextClipboard::setShared(nullptr);
        ui::Application::sharedApplication().reset();
        owner_.reset();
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
        // Until xclip has taken the clipboard, the editor may still own it,
        // offering the same target among its own: xclip's answer is exactly
        // its one target, which the editor's (TIMESTAMP, MULTIPLE, ...) never is.
        const std::set<std::string> xclipsTargets{"TARGETS", target};
        ASSERT_TRUE(testing_support::waitUntil([&] { return linesOf(targets()) == xclipsTargets; }, kUnreachedSeconds))
            << readFileText(folder_ + "/owner.log");
    }

    struct Reading {
        std::optional<int> status;
        std::string output;  // with xclip's complaints
    };
    // What a desktop program reads from the clipboard as `target`.
    Reading readAsDesktopProgram(const std::string& target)
    {
        const std::string out = folder_ + "/read-" + std::to_string(++reads_);
        testing_support::ChildProcess reader(
            {*testing_support::findProgram("xclip"), "-selection", "clipboard", "-t", target, "-o"}, {}, out);
        const std::optional<int> status = reader.waitExit(kUnreachedSeconds);
        return {status, readFileText(out)};
    }
    std::string targets() { return readAsDesktopProgram("TARGETS").output; }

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
    const std::string copied = readAsDesktopProgram("image/png").output;
    auto decoded = gfx::Image::decode(fnd::Data(copied.begin(), copied.end()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(services_test::samePicture(**decoded, *other));
    // The previous owner gave the clipboard up and ended.
    EXPECT_TRUE(owner_->waitExit(kUnreachedSeconds).has_value());
}

TEST_F(DesktopClipboardTest, TextComesFromAndGoesToOtherPrograms)
{
    general_->setString("1A2B3C \u00e9");
    EXPECT_EQ(readAsDesktopProgram("UTF8_STRING").output, "1A2B3C \u00e9");
    EXPECT_EQ(general_->string(), "1A2B3C \u00e9");
    EXPECT_FALSE(general_->image());

    const std::string outside = "from another program \u2713";
    offer("UTF8_STRING", fnd::Data(outside.begin(), outside.end()));
    EXPECT_EQ(general_->string(), outside);
    EXPECT_EQ(general_->pasteboardTypes(), std::vector<std::string>{std::string(svc::kPasteboardTypeText)});

    // The text inputs paste it, on a later turn of the main loop.
    std::optional<std::string> pasted;
    ui::TextClipboard::shared()->askForText([&](const std::optional<std::string>& text) { pasted = text; });
    EXPECT_FALSE(pasted);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return pasted.has_value(); }, kUnreachedSeconds));
    EXPECT_EQ(*pasted, outside);
}

// Another program that asks for a target this program did not copy gets a
// refusal, never the bytes of another target.
TEST_F(DesktopClipboardTest, OnlyWhatWasCopiedIsOffered)
{
    const fnd::Data png = *services_test::makeTestPicture()->pngRepresentation();
    struct Case {
        const char* name;
        std::function<void()> copy;
        std::set<std::string> offered;
        std::string bytes;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {"a picture",
         [&] { general_->setData(png, svc::kPasteboardTypePNG); },
         {"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png"},
         std::string(png.begin(), png.end()),
         {"UTF8_STRING", "STRING", "TEXT", "text/plain", "image/jpeg"}},
        {"a text",
         [&] { general_->setString("copied words"); },
         {"TARGETS", "TIMESTAMP", "MULTIPLE", "UTF8_STRING", "text/plain;charset=utf-8"},
         "copied words",
         {"image/png", "STRING", "TEXT", "COMPOUND_TEXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.copy();
        EXPECT_EQ(linesOf(targets()), c.offered);
        for (const std::string& target : c.refused) {
            SCOPED_TRACE(target);
            const Reading read = readAsDesktopProgram(target);
            EXPECT_EQ(read.status, 1) << "xclip's refusal";
            EXPECT_EQ(read.output.find(c.bytes.substr(0, 8)), std::string::npos) << read.output;
        }
    }
}

// Gives the editor a clipboard that drops a transfer to a reader after
// `transferTimeoutSeconds` without a piece taken, and copies to it bytes
// that go in pieces; answers those bytes (none when the display refused).
fnd::Data offerLargeTarget(svc::Pasteboard& general, const std::string& display, double transferTimeoutSeconds)
{
    auto clipboard = svc::X11Clipboard::open(display, transferTimeoutSeconds);
    EXPECT_TRUE(clipboard) << clipboard.error().localizedDescription();
    if (!clipboard)
        return {};
    general.replaceStore(std::make_shared<svc::DesktopClipboardStore>(std::move(*clipboard)));
    fnd::Data large = largeData(3 << 20);
    general.setData(large, svc::kPasteboardTypePNG);
    return large;
}

TEST_F(DesktopClipboardTest, AReaderThatStopsMidTransferLeavesTheClipboardAnsweringOthers)
{
    const fnd::Data large = offerLargeTarget(*general_, display_->name(), kUnreachedSeconds);
    ASSERT_FALSE(large.empty());
    for (const bool quits : {false, true}) {
        SCOPED_TRACE(quits ? "the reader quits" : "the reader stays and takes nothing");
        StallingReader reader(display_->name());
        ASSERT_TRUE(reader.takeFirstPiece("image/png"));
        if (quits)
            reader.quit();
        EXPECT_EQ(linesOf(targets()), (std::set<std::string>{"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png"}));
        const Reading whole = readAsDesktopProgram("image/png");
        EXPECT_EQ(whole.status, 0);
        EXPECT_TRUE(whole.output == std::string(large.begin(), large.end())) << whole.output.size() << " bytes";
    }
}

TEST_F(DesktopClipboardTest, AStalledTransferIsDroppedAfterItsBound)
{
    // A short bound, so that the stalled transfer is seen to go. On a slow
    // machine it may go before the first piece is put: either way the reader
    // took nothing within the bound.
    ASSERT_FALSE(offerLargeTarget(*general_, display_->name(), 0.5).empty());
    testing_support::LogCapture log;
    StallingReader reader(display_->name());
    ASSERT_TRUE(reader.askForPieces("image/png"));
    EXPECT_TRUE(testing_support::waitUntil([&] { return log.contains("its transfer was dropped"); }, kUnreachedSeconds))
        << log.text();
    EXPECT_EQ(linesOf(targets()), (std::set<std::string>{"TARGETS", "TIMESTAMP", "MULTIPLE", "image/png"}))
        << "the clipboard still answers";
}

TEST_F(DesktopClipboardTest, TheTypesAreAnsweredLaterOnTheMainLoopAndAStoppedOwnerOffersNone)
{
    offer("image/png", *services_test::makeTestPicture()->pngRepresentation());
    std::optional<std::vector<std::string>> answer;
    general_->askForPasteboardTypes([&](const std::vector<std::string>& types) { answer = types; });
    EXPECT_FALSE(answer) << "asked in the background";
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return answer.has_value(); }, kUnreachedSeconds));
    EXPECT_EQ(*answer, std::vector<std::string>{std::string(svc::kPasteboardTypePNG)});

    kill(owner_->pid(), SIGSTOP);
    testing_support::LogCapture log;
    answer.reset();
    general_->askForPasteboardTypes([&](const std::vector<std::string>& types) { answer = types; });
    EXPECT_FALSE(answer);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return answer.has_value(); }, kUnreachedSeconds));
    EXPECT_TRUE(answer->empty());
    EXPECT_TRUE(log.contains("gave no TARGETS")) << log.text();
    kill(owner_->pid(), SIGCONT);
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
        {"64 MiB + 1", fnd::Data(svc::Pasteboard::kMaxDataSize + 1, 0x89), "is larger than 67108864 bytes"},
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
    EXPECT_FALSE(general_->image());
    EXPECT_TRUE(log.contains("gave no TARGETS within")) << log.text();
    kill(owner_->pid(), SIGCONT);
}

// What the editor copied outlives it where the desktop runs a clipboard
// manager: at the editor's exit the manager is asked to save it
// (SAVE_TARGETS), reads it (a large picture in pieces) while the editor
// still serves it, and serves it itself once the editor's owner has gone.
TEST_F(DesktopClipboardTest, AtExitACopiedPictureGoesToTheClipboardManagerAndOutlivesTheEditor)
{
    services_test::FakeClipboardManager manager(display_->name(),
                                                services_test::FakeClipboardManager::Behaviour::Saves);
    ASSERT_TRUE(manager.isRunning());
    const auto picture = noisePicture(320, 320);
    general_->setImage(*picture);
    const std::optional<fnd::Data> png = general_->dataForPasteboardType(svc::kPasteboardTypePNG);
    ASSERT_TRUE(png);
    ASSERT_GT(png->size(), size_t(256 * 1024)) << "larger than one property";

    const fnd::Result<void> handed = svc::handOverDesktopClipboard(kUnreachedSeconds);
    ASSERT_TRUE(handed) << handed.error().localizedDescription();
    const auto record = manager.record();
    EXPECT_EQ(record.saveRequests, 1);
    EXPECT_EQ(record.namedTargets, std::vector<std::string>{"image/png"}) << "what was copied, not TARGETS";
    EXPECT_TRUE(record.refusedTargets.empty());
    ASSERT_EQ(record.saved.count("image/png"), 1u);
    EXPECT_TRUE(record.saved.at("image/png") == *png) << record.saved.at("image/png").size() << " bytes";
    EXPECT_TRUE(record.ownsClipboard);

    // The editor exits: its connection, and the window that owned the clipboard, go.
    general_->replaceStore(std::make_shared<svc::MemoryPasteboardStore>());
    EXPECT_EQ(linesOf(targets()), (std::set<std::string>{"TARGETS", "image/png"})) << "the manager's offer";
    const Reading kept = readAsDesktopProgram("image/png");
    EXPECT_EQ(kept.status, 0);
    auto decoded = gfx::Image::decode(fnd::Data(kept.output.begin(), kept.output.end()));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(services_test::samePicture(**decoded, *picture));
}

// The hand-over never holds the exit up: without a clipboard manager it
// ends at once, a refusal as soon as it comes and a manager that never
// answers at the bound; each is logged and leaves the clipboard the editor's.
TEST_F(DesktopClipboardTest, HandingOverEndsAtOnceWithoutAManagerAndWithinItsBoundOtherwise)
{
    using Behaviour = services_test::FakeClipboardManager::Behaviour;
    struct Case {
        const char* name;
        std::optional<Behaviour> manager;
        bool copied;
        std::optional<int64_t> failure;  // the error's code; none: done
        const char* logged;
        // Only the row of the manager that never answers waits out its bound;
        // every other row ends on an answer, long before its bound.
        double boundSeconds = kUnreachedSeconds;
    };
    const Case cases[] = {
        {"no clipboard manager runs", std::nullopt, true, svc::X11Clipboard::NoClipboardManager,
         "no clipboard manager runs on this display; what was copied goes with the editor"},
        {"the manager refuses", Behaviour::Refuses, true, svc::X11Clipboard::Refused,
         "the clipboard manager did not take the clipboard"},
        {"the manager never answers", Behaviour::NeverAnswers, true, svc::X11Clipboard::TimedOut,
         "the clipboard manager did not take the clipboard within 0.3 s", 0.3},
        {"nothing was copied", Behaviour::Saves, false, std::nullopt, nullptr},
    };
    const auto picture = services_test::makeTestPicture(6, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<services_test::FakeClipboardManager> manager;
        if (c.manager) {
            manager.emplace(display_->name(), *c.manager);
            ASSERT_TRUE(manager->isRunning());
        }
        if (c.copied)
            general_->setImage(*picture);
        else
            general_->setItems({});
        testing_support::LogCapture log;
        const fnd::Result<void> handed = svc::handOverDesktopClipboard(c.boundSeconds);
        if (c.failure) {
            ASSERT_FALSE(handed);
            EXPECT_EQ(handed.error().code, *c.failure) << handed.error().localizedDescription();
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        } else {
            EXPECT_TRUE(handed);
        }
        if (manager) {
            EXPECT_EQ(manager->record().saveRequests, c.copied ? 1 : 0);
            EXPECT_FALSE(manager->record().ownsClipboard);
        }
        if (c.copied) {
            const Reading still = readAsDesktopProgram("image/png");
            EXPECT_EQ(still.status, 0) << "the editor still serves its copy";
            auto decoded = gfx::Image::decode(fnd::Data(still.output.begin(), still.output.end()));
            ASSERT_TRUE(decoded);
            EXPECT_TRUE(services_test::samePicture(**decoded, *picture));
        }
    }
}

}  // namespace
