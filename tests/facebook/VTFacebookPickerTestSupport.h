#pragma once

// What the picker's screen tests share: the fake service, a cached token the
// session opens on without a dialog, a presenter that records the picker's
// endings, and waits on the network that leave the driver's clock alone.

#include "FCSessionTestSupport.h"
#include "VTFacebookCachedToken.h"

#include "facebook/picker/VTFacebookAlbumsController.h"
#include "facebook/picker/VTFacebookImagePickerController.h"
#include "facebook/picker/VTWaitingLock.h"

#include "facebook/core/FCSettings.h"
#include "facebook/session/FCSessionTokenCachingStrategy.h"
#include "facebook/session/VTFacebookSession.h"
#include "facebook/transfers/FCURLConnection.h"

#include "support/RealTimeWait.h"
#include "support/ScreenTest.h"
#include "support/loopback/FacebookFakeService.h"

#include "uikit/AlertView.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationBar.h"
#include "uikit/TableViewCell.h"

#include "foundation/Date.h"
#include "foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace picker_test {

using testing_support::FacebookFakeService;

inline constexpr const char* kPickerToken = "PICKER-TOKEN-7";

// Ways a picture's download goes wrong: some end without bytes, others
// bring bytes that are no picture.
struct BadPictureReply {
    const char* what;
    FacebookFakeService::Reply reply;
    bool bytesArrive;
};
inline std::vector<BadPictureReply> badPictureReplies()
{
    using Reply = FacebookFakeService::Reply;
    const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
    // A header that promises 100 000 x 100 000 pixels.
    const std::string hugeHeader =
        pngSignature + std::string("\0\0\0\rIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 21);
    return {
        {"reset", Reply{.body = std::string(400, 'x'), .resetAfter = 10}, false},
        {"cut short", Reply{.body = std::string(400, 'x'), .cutAfter = 100}, false},
        {"endless body", Reply{.endless = true}, false},
        {"404 page", Reply{.status = 404, .contentType = "text/html", .body = "<html>gone</html>"}, true},
        {"cut PNG", Reply{.contentType = "image/png", .body = pngSignature + "IHDR"}, true},
        {"100 000 x 100 000 PNG header", Reply{.contentType = "image/png", .body = hugeHeader}, true},
    };
}

class PickerScreenTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        fake = FacebookFakeService::start();
        reset();
        FCSettings::setShouldAutoPublishInstall(false);
        cacheToken();
    }
    void TearDown() override
    {
        presenter.reset();
        settle();
        reset();
        FCSettings::resetInstallPublishingForTesting();
        fake.reset();
    }
    static void reset()
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
        FCURLConnection::resetCDNSuffixesForTesting();
        VTWaitingLock::resetForTesting();
        VTFacebookImagePickerBaseController::resetPlaceholderForTesting();
        VTFacebookImagePickerBaseController::clearTempFiles(VTFacebookImagePickerController::kClassName);
        VTFacebookImagePickerBaseController::clearTempFiles(VTFacebookAlbumsController::kClassName);
    }
    // A token the fake accepts, with the wrapper's own permissions, so that
    // the session opens from the cache with no dialog.
    static void cacheToken() { ASSERT_TRUE(cacheWrapperToken(kPickerToken)); }

    // Presents a new picker over a plain screen whose callback records each
    // ending and dismisses the picker, as the main screen does.
    std::shared_ptr<ui::NavigationController> presentPicker()
    {
        presenter = show(std::make_shared<ui::ViewController>());
        auto picker = VTFacebookImagePickerController::controllerWithCallback(
            [this, weak = std::weak_ptr<ui::ViewController>(presenter)](gfx::ImageRef image) {
                endings.push_back(image);
                if (auto shown = weak.lock())
                    shown->dismissViewController(true);
            });
        presenter->presentViewController(picker, false);
        return picker;
    }
    static VTFacebookImagePickerController& friendList(ui::NavigationController& picker)
    {
        return static_cast<VTFacebookImagePickerController&>(*picker.viewControllers().front());
    }

    // Turns the main loop, waiting for the network, without moving the
    // driver's clock; false when `seconds` of real time pass first.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            fnd::RunLoop::main().runOnce(0.01);
        }
        return true;
    }
    // The picker's list loaded, its reveal and the overlay's fade run out.
    bool waitForList(VTFacebookImagePickerController& list)
    {
        // The user's entry comes first; the table is revealed once the friends came too.
        const bool loaded = waitFor([&] { return list.tableView() && list.tableView()->alpha() == 1; });
        settle();
        // The rows, which start their pictures' downloads.
        driver.window().layoutIfNeeded();
        return loaded && !VTWaitingLock::overlay();
    }
    // The texts of the table's visible rows, top first.
    static std::vector<std::string> rowTitles(ui::TableView& table)
    {
        table.layoutIfNeeded();
        std::vector<std::string> titles;
        for (const ui::IndexPath& row : table.indexPathsForVisibleRows())
            titles.push_back(table.cellForRowAtIndexPath(row)->textLabel()->text());
        return titles;
    }
    static ui::TableViewCell& row(ui::TableView& table, int index)
    {
        table.layoutIfNeeded();
        auto cell = table.cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0));
        EXPECT_TRUE(cell) << "row " << index << " is visible";
        return *cell;
    }
    static std::vector<FacebookFakeService::Request> graphCalls(const FacebookFakeService& service,
                                                                const std::string& path)
    {
        return service.requestsTo(FacebookFakeService::kGraphName, path);
    }

    std::unique_ptr<FacebookFakeService> fake;
    std::shared_ptr<ui::ViewController> presenter;
    std::vector<gfx::ImageRef> endings;
};

}  // namespace picker_test
