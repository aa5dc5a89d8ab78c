#include "services/Pasteboard.h"

#include "device_services/TestPicture.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// What the peer program (this test program again, as another process) is
// asked to do, and where it writes what it found.
constexpr const char* kPeerFolder = "KESTROVA_PASTEBOARD_PEER_FOLDER";
constexpr const char* kPeerName = "KESTROVA_PASTEBOARD_PEER_NAME";
constexpr const char* kPeerOutput = "KESTROVA_PASTEBOARD_PEER_OUTPUT";

const fnd::Data kPNGBytes{0x89, 'P', 'N', 'G', 0, 1, 2, 3};

using testing_support::readFileText;

class NamedPasteboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testing_support::makeTempFolder("pasteboards");
        testing_support::writeSettingsFile("pasteboard_folder = " + folder_ + "\n");
    }
    void TearDown() override { testing_support::writeSettingsFile(""); }

    // Runs the peer on the same folder; answers what it wrote.
    std::string runPeer(const std::string& name)
    {
        const std::string output = folder_ + "/../peer-output";
        const std::string log = folder_ + "/../peer.log";
        testing_support::ChildProcess peer({"/proc/self/exe", "--gtest_filter=NamedPasteboardPeer.*"},
                                           {std::string(kPeerFolder) + "=" + folder_,
                                            std::string(kPeerName) + "=" + name,
                                            std::string(kPeerOutput) + "=" + output},
                                           log);
        EXPECT_EQ(peer.waitExit(60), 0) << readFileText(log);
        return readFileText(output);
    }

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        return names;
    }

    std::string folder_;
};

TEST_F(NamedPasteboardTest, APersistentPasteboardIsSharedWithAnotherProgram)
{
    auto handoff = svc::Pasteboard::pasteboardWithName("org.example.handoff", true);
    ASSERT_TRUE(handoff);
    EXPECT_FALSE(handoff->isPersistent());
    handoff->setPersistent(true);
    EXPECT_TRUE(handoff->isPersistent());
    handoff->setData(kPNGBytes, svc::kPasteboardTypePNG);
    const int64_t before = handoff->changeCount();

    EXPECT_EQ(runPeer("org.example.handoff"), "found " + std::string(kPNGBytes.begin(), kPNGBytes.end()));
    EXPECT_TRUE(handoff->items().empty());
    EXPECT_EQ(handoff->changeCount(), before + 1);

    auto local = svc::Pasteboard::pasteboardWithName("org.example.local", true);
    local->setString("only here");
    EXPECT_EQ(runPeer("org.example.local"), "missing");
    EXPECT_EQ(*local->string(), "only here");
}

TEST_F(NamedPasteboardTest, LookUpWithoutCreatingMakesNothing)
{
    EXPECT_FALSE(svc::Pasteboard::pasteboardWithName("org.example.absent", false));
    EXPECT_FALSE(svc::Pasteboard::pasteboardWithName("", true));
    EXPECT_TRUE(filesInFolder().empty());

    auto unique = svc::Pasteboard::pasteboardWithUniqueName();
    ASSERT_TRUE(unique);
    EXPECT_NE(unique->name(), svc::Pasteboard::pasteboardWithUniqueName()->name());
    EXPECT_EQ(svc::Pasteboard::pasteboardWithName(unique->name(), false), unique);
}

TEST_F(NamedPasteboardTest, NamesStayInsideTheFolderAndRemovalDeletesTheFile)
{
    for (const std::string name : {"../x", "a/b", "..", ".hidden"}) {
        SCOPED_TRACE(name);
        auto pasteboard = svc::Pasteboard::pasteboardWithName(name, true);
        ASSERT_TRUE(pasteboard);
        pasteboard->setPersistent(true);
        pasteboard->setString(name);
        EXPECT_EQ(*pasteboard->string(), name);
    }
    EXPECT_EQ(filesInFolder().size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/../x"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/a"));

    svc::Pasteboard::removePasteboardWithName("a/b");
    EXPECT_EQ(filesInFolder().size(), 3u);
    EXPECT_FALSE(svc::Pasteboard::pasteboardWithName("a/b", false));

    // Made non-persistent, it keeps its items but leaves the folder.
    auto dots = svc::Pasteboard::pasteboardWithName("..", false);
    dots->setPersistent(false);
    EXPECT_EQ(*dots->string(), "..");
    EXPECT_EQ(filesInFolder().size(), 2u);
}

TEST_F(NamedPasteboardTest, AFileOfAnotherShapeReadsAsEmpty)
{
    struct Case {
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"garbage", "\x01\x02 not a property list"},
        {"wrong-root", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        {"string-item",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>changeCount</key><integer>3</integer>"
         "<key>items</key><array><dict><key>public.png</key><string>x</string></dict></array>"
         "</dict></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder_ + "/" + c.name) << c.contents;
        testing_support::LogCapture log;
        auto pasteboard = svc::Pasteboard::pasteboardWithName(c.name, false);
        ASSERT_TRUE(pasteboard);
        EXPECT_TRUE(pasteboard->isPersistent());
        EXPECT_TRUE(pasteboard->items().empty());
        EXPECT_FALSE(pasteboard->image());
        EXPECT_TRUE(log.contains("reading it as empty")) << log.text();
        // A change replaces the foreign file with a pasteboard's.
        pasteboard->setString("mended");
        EXPECT_EQ(*pasteboard->string(), "mended");
    }
}

TEST(GeneralPasteboardTest, PicturesAndTextRoundTripInMemory)
{
    auto general = svc::Pasteboard::generalPasteboard();
    EXPECT_FALSE(general->isPersistent());
    general->setString("1A2B3C");
    EXPECT_EQ(*general->string(), "1A2B3C");
    EXPECT_FALSE(general->image());

    const auto picture = services_test::makeTestPicture();
    const int64_t before = general->changeCount();
    general->setImage(*picture);
    EXPECT_EQ(general->changeCount(), before + 1);
    EXPECT_FALSE(general->string());
    auto image = general->image();
    ASSERT_TRUE(image);
    EXPECT_TRUE(services_test::samePicture(*image, *picture));

    // Outside data: too large or not a picture gives no image.
    testing_support::LogCapture log;
    general->setData(fnd::Data{1, 2, 3}, svc::kPasteboardTypePNG);
    EXPECT_FALSE(general->image());
    EXPECT_TRUE(log.contains("not a picture")) << log.text();
    general->setData(fnd::Data(svc::Pasteboard::kMaxDataSize + 1, 0), svc::kPasteboardTypePNG);
    EXPECT_TRUE(log.contains("larger than 64 MiB")) << log.text();
}

// Runs only as the peer of the tests above: looks the named pasteboard up
// without creating it and writes "missing", or "found" and the PNG bytes,
// after which it clears the pasteboard.
TEST(NamedPasteboardPeer, ReadsAndClears)
{
    const char* folder = std::getenv(kPeerFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the peer of NamedPasteboardTest";
    testing_support::writeSettingsFile(std::string("pasteboard_folder = ") + folder + "\n");
    std::ofstream out(std::getenv(kPeerOutput), std::ios::binary);
    auto pasteboard = svc::Pasteboard::pasteboardWithName(std::getenv(kPeerName), false);
    if (!pasteboard) {
        out << "missing";
        return;
    }
    const auto bytes = pasteboard->dataForPasteboardType(svc::kPasteboardTypePNG);
    out << "found " << (bytes ? std::string(bytes->begin(), bytes->end()) : "");
    pasteboard->setItems({});
}

}  // namespace
