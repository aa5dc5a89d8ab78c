#pragma once

#include "uikit/AlertView.h"

#include "graphics/Image.h"

#include <memory>
#include <string>

// What every screen needs from the application: its folders, the one-button
// alert, the waiting alerts, plain image scaling and what the camera can do. Class functions only;
// nothing is cached, every call answers afresh. Main thread, like the
// screens that call it.
class ServiceUtils {
public:
    // The application's Library and Documents folders (fnd::Paths).
    static std::string appLibraryDir();
    static std::string appDocumentsDir();

    // Shows an alert with this title and message and the single button "Ok",
    // whose choice does nothing more than close it.
    static void displayOKAlert(const std::string& title, const std::string& message);

    // A new image of exactly width x height points at scale 1 with the
    // picture drawn stretched over it (its proportions are not kept). Null
    // (logged) for a null image or a size that is not at least 1 x 1.
    static gfx::ImageRef imageScaled(const gfx::ImageRef& image, float width, float height);
    static gfx::ImageRef imageScaled320x480(const gfx::ImageRef& image);
    static gfx::ImageRef imageScaled480x320(const gfx::ImageRef& image);

    // Whether the photo picker reports a front camera. A webcam faces its
    // user, so it counts as one; NO without a camera.
    static bool isIPhone4();
    // Whether the camera is there and records movies. The webcam takes
    // stills only, so this answers NO.
    static bool is3GS();

    // Shows and answers an alert titled with the message, saying
    // "Please wait...", with no button: the first with a small white spinner
    // turning in it, the second with a progress bar at 0 (tag
    // kProgressViewTag) for the caller to move.
    static std::shared_ptr<ui::AlertView> activityAlertViewWithMessage(const std::string& message);
    static std::shared_ptr<ui::AlertView> progressAlertViewWithMessage(const std::string& message);

    static constexpr int kProgressViewTag = 500;
};
