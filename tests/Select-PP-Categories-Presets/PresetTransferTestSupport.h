#pragma once

#include "Select-PP-Categories-Presets/VTCURLHandle.h"

#include "Select-PP-Categories-Presets/PresetActivityPanelHost.h"

#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/FTPServer.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/PropertyList.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace presets_test {

// Every message a transfer sent, and whether each came on the main thread.
class RecordingCURLDelegate : public VTCURLHandleDelegate {
public:
    void vtCurlHandleUploadSucceededWithCRC32(const std::string& code) override { record("uploaded " + code); }
    void vtCurlHandleUploadFailedWithErrorString(const std::string& error) override
    {
        record("upload failed: " + error);
    }
    void vtCurlHandleDownloadSucceededWithFileAtPath(const std::string& path) override { record("downloaded " + path); }
    void vtCurlHandleDownloadFailedWithErrorString(const std::string& error) override
    {
        record("download failed: " + error);
    }

    std::vector<std::string> messages;
    bool allOnMainThread = true;

private:
    void record(std::string message)
    {
        allOnMainThread = allOnMainThread && fnd::Thread::isMainThread();
        messages.push_back(std::move(message));
    }
};

// The main screen's activity panel: a view to remove, fades to count.
class RecordingPanelHost : public PresetActivityPanelHost {
public:
    std::shared_ptr<ui::View> presetUploadingActivityView() override { return panel; }
    void presetUploadingActivityHideStartAnimation() override { ++fades; }
    std::shared_ptr<ui::View> panel = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 40));
    int fades = 0;
};

// Puts a bundle of that short version in front of the real one while it lives.
class BundleVersion {
public:
    explicit BundleVersion(const std::string& version)
    {
        const std::string folder = testing_support::makeTempFolder("bundle");
        auto plist = fnd::PropertyList::stringWithPropertyList(
            fnd::Value::dictionary({{"CFBundleShortVersionString", fnd::Value(version)}}));
        (void)fnd::FileManager::writeFileAtomically(folder + "/Info.plist", *plist);
        std::string roots = folder;
        for (const std::string& root : fnd::Bundle::main().resourceRoots())
            roots += ":" + root;
        setenv("KESTROVA_RESOURCES", roots.c_str(), 1);
    }
    ~BundleVersion() { setenv("KESTROVA_RESOURCES", "", 1); }
    BundleVersion(const BundleVersion&) = delete;
    BundleVersion& operator=(const BundleVersion&) = delete;
};

// The settings of a preset-code account on that server and root.
inline void usePresetAccount(const testing_support::FTPServer& server, const std::string& root,
                             const std::string& extra = "")
{
    testing_support::writeSettingsFile("preset_ftp_root = " + root + "\npreset_ftp_user = " + server.user +
                                       "\npreset_ftp_password = " + server.password + "\n" + extra);
}

inline std::vector<std::string> serverFiles(const testing_support::FTPServer& server)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(server.root))
        if (item.is_regular_file())
            names.push_back(item.path().filename());
    return names;
}

}  // namespace presets_test
