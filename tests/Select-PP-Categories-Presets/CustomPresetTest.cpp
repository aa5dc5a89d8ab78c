#include "Select-PP-Categories-Presets/CustomPreset.h"

#include "PresetsTestSupport.h"
#include "support/LogCapture.h"
#include "support/ScopedFileHooks.h"
#include "uikit/UITestUtil.h"

#include "foundation/FileManager.h"
#include "foundation/UUID.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <unistd.h>

using presets_test::libraryFile;
using presets_test::libraryListing;
using presets_test::NotificationCounter;

namespace {

class CustomPresetTest : public presets_test::PresetsTest {
protected:
    std::shared_ptr<CustomPreset> preset =
        CustomPreset::initWithPPStackArray({presets_test::entryNamed("Sepia")}, "Mine");
    NotificationCounter imageChanges{kCustomPresetImageDidChangeNotification, preset.get()};
};

bool isUUIDFileName(const std::string& name)
{
    return name.size() == 40 && name.ends_with(".jpg") && fnd::UUID::fromString(name.substr(0, 36)).has_value();
}

}  // namespace

TEST_F(CustomPresetTest, ANameChangeIsPostedForAnotherObjectEvenWithEqualText)
{
    NotificationCounter nameChanges(kCustomPresetNameDidChangeNotification, preset.get());
    const CustomPreset::Name same = preset->name();
    preset->setName(same);
    EXPECT_EQ(nameChanges.count(), 0) << "the same object";

    auto equal = std::make_shared<const std::string>(*same);
    preset->setName(equal);
    EXPECT_EQ(nameChanges.count(), 1) << "an equal but distinct string";
    EXPECT_EQ(preset->name(), equal) << "the object itself is kept";

    auto created = CustomPreset::initWithPPStackArray({}, *equal);
    EXPECT_NE(created->name(), equal) << "creation copies the name";
}

TEST_F(CustomPresetTest, APreviewIsAUUIDNamedJPEGOfTheLibraryAndEachNewOneReplacesTheOld)
{
    EXPECT_TRUE(preset->setPreviewImage(nullptr)) << "no picture to remove";
    EXPECT_EQ(imageChanges.count(), 0);

    ASSERT_TRUE(preset->setPreviewImage(ui_test::solidImage(20, 10, 0xFF3366CC)));
    ASSERT_TRUE(preset->previewImageName());
    const std::string first = *preset->previewImageName();
    EXPECT_TRUE(isUUIDFileName(first)) << first;
    EXPECT_EQ(imageChanges.count(), 1);
    auto decoded = gfx::Image::decodeFile(libraryFile(first));
    ASSERT_TRUE(decoded) << decoded.error().localizedDescription();
    EXPECT_EQ((*decoded)->pixelWidth(), 20);
    ASSERT_TRUE(preset->previewImage());
    EXPECT_EQ(preset->previewImage()->pixelHeight(), 10);

    ASSERT_TRUE(preset->setPreviewImage(ui_test::solidImage(8, 8, 0xFF00FF00)));
    EXPECT_NE(*preset->previewImageName(), first);
    EXPECT_EQ(imageChanges.count(), 2);
    EXPECT_EQ(libraryListing(), std::vector<std::string>{*preset->previewImageName()}) << "the old file is gone";

    EXPECT_TRUE(preset->setPreviewImage(nullptr));
    EXPECT_FALSE(preset->previewImageName());
    EXPECT_TRUE(libraryListing().empty());
    EXPECT_EQ(imageChanges.count(), 2) << "a removal posts nothing";
}

TEST_F(CustomPresetTest, AFailedReplacementKeepsTheOldPictureAndItsName)
{
    ASSERT_TRUE(preset->setPreviewImage(ui_test::solidImage(4, 4, 0xFFFF0000)));
    const std::string old = *preset->previewImageName();
    testing_support::LogCapture log;
    {
        testing_support::ScopedAtomicWriteHook full([](fnd::FileManager::AtomicWriteStage stage, const std::string&) {
            return stage == fnd::FileManager::AtomicWriteStage::Write ? ENOSPC : 0;
        });
        EXPECT_FALSE(preset->setPreviewImage(ui_test::solidImage(4, 4, 0xFF0000FF)));
    }
    EXPECT_EQ(*preset->previewImageName(), old);
    EXPECT_EQ(libraryListing(), std::vector<std::string>{old});
    {
        testing_support::ScopedRemoveItemHook busy(
            [&](const std::string& path) { return path == libraryFile(old) ? EBUSY : 0; });
        EXPECT_FALSE(preset->setPreviewImage(ui_test::solidImage(4, 4, 0xFF0000FF)));
        EXPECT_FALSE(preset->setPreviewImage(nullptr));
    }
    EXPECT_EQ(*preset->previewImageName(), old) << "an old file that cannot go blocks the new picture";
    EXPECT_EQ(libraryListing(), std::vector<std::string>{old}) << "the new file is removed again";
    EXPECT_EQ(imageChanges.count(), 1) << "only the first picture was announced";
    EXPECT_TRUE(log.contains("not stored")) << log.text();
    ASSERT_TRUE(preset->previewImage());
}

TEST_F(CustomPresetTest, AnUnreadablePreviewIsForgottenAndTheNextOneIsStoredWithoutIt)
{
    ASSERT_TRUE(preset->setPreviewImage(ui_test::solidImage(4, 4, 0xFFFF0000)));
    const std::string old = *preset->previewImageName();
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(libraryFile(old), "not a picture"));
    testing_support::LogCapture log;
    EXPECT_EQ(preset->previewImage(), nullptr);
    EXPECT_FALSE(preset->previewImageName());
    EXPECT_TRUE(log.contains("forgotten")) << log.text();
    EXPECT_TRUE(preset->setPreviewImage(ui_test::solidImage(4, 4, 0xFF0000FF)));
}

TEST_F(CustomPresetTest, APreviewNameThatLeavesTheLibraryOrNamesNoFileCountsAsNone)
{
    const std::string outside = testing_support::makeTempFolder("outside");
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(outside + "/victim.jpg", "keep me"));
    ASSERT_EQ(symlink((outside + "/victim.jpg").c_str(), libraryFile("link.jpg").c_str()), 0);
    ASSERT_TRUE(fnd::FileManager::createDirectory(libraryFile("folder.jpg")));

    testing_support::LogCapture log;
    for (const char* name : {"../Documents", "..", ".", "", "a/b.jpg", "link.jpg", "folder.jpg", "missing.jpg"}) {
        CustomPreset loaded({}, std::make_shared<const std::string>("Loaded"), std::string(name));
        EXPECT_TRUE(loaded.setPreviewImage(nullptr)) << name;
        EXPECT_FALSE(loaded.previewImageName()) << name;
    }
    EXPECT_EQ(presets_test::readText(outside + "/victim.jpg"), "keep me");
    EXPECT_TRUE(fnd::FileManager::isDirectory(libraryFile("folder.jpg")));
    EXPECT_TRUE(fnd::FileManager::attributesOfItem(libraryFile("link.jpg")).ok()) << "only regular files are removed";
}
