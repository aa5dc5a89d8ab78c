#pragma once

#include "KestrovaViewController/KestrovaAppDelegate.h"
#include "KestrovaViewController/KestrovaMainInterface.h"
#include "KestrovaViewController/KestrovaViewController.h"
#include "NewsManager/NewsFeedSource.h"
#include "OptionsViewController/OptionsKeys.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "Select-PP-Categories-Presets/BrowserTabListVC.h"
#include "Select-PP-Categories-Presets/CustomPresetsManager.h"
#include "Select-PP-Categories-Presets/SelectPostProcessVC.h"

#include "support/RepeatedBytes.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/PopoverController.h"
#include "uikit/TextField.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "graphics/Bitmap.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova_test {

// An opaque picture of w x h whose left half is red and right half blue, so
// that a turn or a mirror shows.
inline gfx::ImageRef photo(int width, int height, gfx::Orientation orientation = gfx::Orientation::Up)
{
    using testing_support::repeated;
    const auto row = testing_support::joined(repeated({255, 220, 40, 20}, width / 2),
                                             repeated({255, 20, 40, 220}, width - width / 2));
    return gfx::Image::make(
        *gfx::Bitmap::create(width, height, gfx::AlphaInfo::PremultipliedFirst, repeated(row, height)), 1, orientation);
}

// A picture's pixels as premultiplied ARGB bytes; none for no picture.
inline std::vector<uint8_t> argbBytes(const gfx::ImageRef& image)
{
    return image ? image->bitmap()->pixels(gfx::AlphaInfo::PremultipliedFirst) : std::vector<uint8_t>();
}

// A test's name made of a table row's words: "share to Flickr" is
// "ShareToFlickr".
inline std::string testNameOfWords(std::string_view words)
{
    std::string name;
    bool wordStart = true;
    for (char ch : words) {
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? char(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name;
}

// The news feed source the application delegate asks, recording its calls.
class RecordingNewsSource : public NewsFeedSource {
public:
    void newsWithURL(const fnd::URL& url, bool needShow) override
    {
        requests.push_back({url.absoluteString(), needShow});
    }
    bool isDownloading() const override { return downloading; }

    struct Request {
        std::string url;
        bool needShow;
    };
    std::vector<Request> requests;
    bool downloading = false;
};

// The main screen on a headless window: fresh user defaults, effect history
// and promotion client for every case, no snapshot left from an earlier one.
class MainScreenTest : public testing_support::ScreenTest {
protected:
    // The promotion client's live list holds `count` unread notifications.
    static void setPendingPromotions(int count)
    {
        std::vector<PMSDKNotificationRef> list;
        for (int id = 1; id <= count; ++id)
            list.push_back(PMSDKNotification::notificationWithObject(fnd::Value::dictionary({{"id", id}})));
        PMPromoBoardNotificationTableDelegate::sharedInstance()->setNotifications(std::move(list));
    }
    void SetUp() override
    {
        // A fresh installation: nothing stored by an earlier case of this process.
        fnd::UserDefaults::resetStandardForTesting();
        fnd::FileManager::removeItem(fnd::UserDefaults::standard().filePath());
        fnd::UserDefaults::resetStandardForTesting();
        CustomPresetsManager::resetSharedForTesting();
        PMPromoBoardSDK::sharedInstance()->resetForTesting();
        PMPromoBoardNotificationTableDelegate::sharedInstance()->resetForTesting();
        PMSDKConfig::sharedInstance().resetForTesting();
        PMSDKCache::resetEntireCache();
        testing_support::writeSettingsFile("");
        registerKestrovaInterfaces();
        for (int n = 0; n < 16; ++n)
            fnd::FileManager::removeItem(KestrovaViewController::undo_get_image_path(n));
    }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        NewsFeedSource::setShared(nullptr);
    }

    // An empty Documents folder, for a case that lists or loads from it.
    static void emptyDocumentsFolder()
    {
        fnd::FileManager::removeItem(fnd::Paths::documentsDirectory());
        fnd::FileManager::createDirectory(fnd::Paths::documentsDirectory());
    }
    // A popover left open would outlive the case: later ones count them.
    void closeLeftPopovers()
    {
        settle();
        for (const auto& popover : ui::PopoverController::visiblePopovers())
            popover->dismissPopoverAnimated(false);
    }

    std::shared_ptr<KestrovaViewController> showMainScreen()
    {
        auto controller = std::make_shared<KestrovaViewController>();
        show(controller);
        return controller;
    }

    // A photo picked in the library, installed on the next turn.
    void pickFromLibrary(KestrovaViewController& controller, const gfx::ImageRef& image, fnd::Value metadata = {})
    {
        controller.on_btn_import_from_library();
        svc::ImagePickerInfo info;
        info.originalImage = image;
        info.mediaMetadata = std::move(metadata);
        controller.imagePickerController(*controller.picker(), info);
    }

    void loadPhoto(KestrovaViewController& controller, int width = 300, int height = 200)
    {
        pickFromLibrary(controller, photo(width, height));
        settle();
    }

    std::string alertMessage() const
    {
        ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->message() : std::string();
    }

    static fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }
    static bool snapshotExists(int n)
    {
        return fnd::FileManager::fileExists(KestrovaViewController::undo_get_image_path(n));
    }

    // Lets the effect worker end and its "EndProcess" reach the main loop
    // (the worker runs in real time; the clock does not move): false when the
    // condition still fails after `seconds`.
    bool waitFor(const std::function<bool()>& condition, double seconds = 30)
    {
        return fnd::RunLoop::main().runUntil(
            [&] {
                driver.runUntilIdle();
                return condition();
            },
            seconds);
    }
    bool waitForPreview(KestrovaViewController& c)
    {
        return waitFor([&] { return c.filter_preview_vc() && c.filter_preview_vc()->havePreview(); });
    }

    // The All Effects list's first effect, tried as a user does, by a tap on
    // the list's button and one on its row, with its preview drawn.
    void previewFirstEffect(KestrovaViewController& c)
    {
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("All Effects")));
        settle();
        auto* list = dynamic_cast<BrowserTabListVC*>(c.spp_vc()->visibleList());
        ASSERT_TRUE(list) << "All Effects shows no effect list";
        ASSERT_TRUE(driver.tap(list->table_view()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).get()));
        ASSERT_TRUE(waitForPreview(c));
        settle();
    }

    // The visible button of that title inside `area`, or null: the preview
    // toolbar and the browser both have a Back, a Cancel and more of a title.
    ui::View* buttonIn(const ui::View& area, const std::string& title)
    {
        for (ui::View* v : driver.findAll([&](const ui::View& view) {
                 auto* b = dynamic_cast<const ui::Button*>(&view);
                 return b && b->currentTitle() == title && ui::HeadlessDriver::isVisible(view);
             }))
            if (v->isDescendantOfView(&area))
                return v;
        return nullptr;
    }

    // Types `address` into the open mail composer's To, its topmost field.
    void addressMailTo(const std::string& address)
    {
        auto fields =
            driver.findAll([](const ui::View& v) { return dynamic_cast<const ui::TextField*>(&v) != nullptr; });
        ASSERT_FALSE(fields.empty()) << "no mail composer is open";
        auto* to = *std::min_element(fields.begin(), fields.end(), [](ui::View* a, ui::View* b) {
            return a->frame().origin.y < b->frame().origin.y;
        });
        static_cast<ui::TextField*>(to)->setText(address);
    }

    // Where the picture shows, in the main view, from the image view's own geometry.
    static ui::Rect shownPicture(KestrovaViewController& c)
    {
        const VTShadowImageView& inner = *c.iv()->image_view();
        return inner.convertRectToView(inner.bounds(), c.view().get());
    }

    // The main screen with a photo of width x height as the working image.
    std::shared_ptr<KestrovaViewController> showMainScreenWithPhoto(int width, int height)
    {
        auto controller = showMainScreen();
        loadPhoto(*controller, width, height);
        return controller;
    }
};

}  // namespace kestrova_test
