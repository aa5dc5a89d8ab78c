#pragma once

#include "facebook/core/FCGraphObject.h"
#include "facebook/transfers/VTDownload.h"

#include "uikit/ImageView.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include "foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// How one picker ends: with the chosen photo, or null when the user gave up.
// Every screen of one picker holds the same holder, and the first call
// empties it: a second tap on Cancel while the picker is being dismissed, or
// an ending on another screen, finds nothing to call, so the caller never
// dismisses twice.
class VTFacebookPickerCallback {
public:
    using Function = std::function<void(gfx::ImageRef image)>;

    explicit VTFacebookPickerCallback(Function function) : function_(std::move(function)) {}

    // Takes the function and calls it with the image on the next turn of the
    // main loop, so that the caller may release the picker without pulling
    // the screen that ended it out from under its own member; false (nothing
    // called) when it has been called already.
    bool call(gfx::ImageRef image);
    bool isSet() const { return static_cast<bool>(function_); }

private:
    Function function_;
};

// What every screen of the photo picker shares: the picker's callback, the
// Cancel button, a thumbnail folder per screen class, the picture downloads
// in flight and the placeholder thumbnail. Main thread only.
class VTFacebookImagePickerBaseController : public ui::ViewController {
public:
    using Callback = VTFacebookPickerCallback::Function;
    using SharedCallback = std::shared_ptr<VTFacebookPickerCallback>;
    // Graph id -> the download fetching that object's picture; an entry
    // exists exactly while its download runs.
    using Downloads = std::map<std::string, std::shared_ptr<VTDownload>, std::less<>>;

    // The placeholder thumbnail's side, in pixels.
    static constexpr int kThumbnailSide = 44;
    // The longest Graph id that names a file.
    static constexpr size_t kMaxFileNameLength = 128;

    // A new screen of class Screen (built from the interface file of its
    // class name when its view is first needed) holding the picker's
    // callback. Screen's constructor takes `args`.
    template <class Screen, class... Args>
    static std::shared_ptr<Screen> controllerWithCallback(SharedCallback callback, Args&&... args)
    {
        auto screen = std::make_shared<Screen>(std::forward<Args>(args)...);
        screen->callback_ = std::move(callback);
        return screen;
    }

    // Cancels each download still running, then empties the folder of the
    // screen's class.
    ~VTFacebookImagePickerBaseController() override;

    // Cancel on the right, a black bar.
    void viewDidLoad() override;
    // Ends the picker with no photo.
    void cancel();

    const SharedCallback& callback() const { return callback_; }
    const Downloads& activeDownloads() const { return activeDownloads_; }
    const std::string& className() const { return className_; }

    // The thumbnail folder of a screen class: the Library folder + its name.
    static std::string tempPath(std::string_view className);
    std::string tempPath() const { return tempPath(className_); }
    // Writes the bytes to folder/name atomically, making the folder first.
    // Nothing is stored for no data or for a name that is not a plain Graph
    // id (see isSafeFileName): the ids come from the network, and "../x"
    // would write outside the folder. False when nothing was stored.
    static bool saveTempData(const fnd::Data* data, std::string_view name, std::string_view rootPath);
    // Removes everything inside the class's folder; the folder stays.
    // Failures are logged and skipped.
    static void clearTempFiles(std::string_view className);
    // Whether a Graph id may name a file: 1 to 128 of A-Z, a-z, 0-9, "_", "-".
    static bool isSafeFileName(std::string_view name);

    // The 44 x 44 white thumbnail shown until a picture arrives, drawn once.
    static gfx::ImageRef placeholderThumbnailImage();
    static void resetPlaceholderForTesting();

protected:
    // `className` names the screen's interface file and thumbnail folder.
    explicit VTFacebookImagePickerBaseController(std::string className);

    // Shows the picture stored under the id in this class's folder (see
    // VTPictureInFolder) and answers true; else shows the placeholder and
    // answers false.
    bool showStoredThumbnail(std::string_view id, ui::ImageView& imageView) const;
    // Starts a download of the address for the Graph id and records it,
    // unless one for that id is running (false then). When it ends its entry
    // goes and `finished` gets the screen and the bytes (null on a failure or
    // cancel); nothing runs once the screen has gone.
    using DownloadFinished = std::function<void(VTFacebookImagePickerBaseController& self, const fnd::Data* data)>;
    bool startDownload(const std::string& id, std::string_view url, DownloadFinished finished);

private:
    std::string className_;
    SharedCallback callback_;
    Downloads activeDownloads_;
};

// The address ("source") of the entry of a photo's "images" to fetch for a
// view of width x height: the first entry whose smaller side is below the
// larger of the two (the service lists the largest first), else the last;
// none when the photo has no entries. A missing or non-numeric side counts 0;
// an entry that is not an object is skipped.
std::optional<std::string> ExtractURLClosestToSize(const FCGraphObject& photo, float width, float height);
