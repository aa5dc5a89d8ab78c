#pragma once

#include "uikit/NavigationController.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <functional>
#include <memory>

// The picker that takes a photo from the user's or a friend's Facebook
// albums. Facebook albums cannot be reached in this version: its screen says
// so, and its Cancel hands the caller no photo.
class VTFacebookImagePickerController : public ui::ViewController {
public:
    // Called once, on the main thread, with the chosen photo or null; the
    // caller dismisses the picker there.
    using Callback = std::function<void(gfx::ImageRef image)>;

    // A navigation controller holding the picker's screen, for the caller
    // to present modally.
    static std::shared_ptr<ui::NavigationController> controllerWithCallback(Callback callback);

    explicit VTFacebookImagePickerController(Callback callback);
    void viewDidLoad() override;

    static constexpr const char* kNotAvailableText = "Facebook albums are not available in this version.";

private:
    void cancel();

    Callback callback_;
};
