#pragma once

#include "graphics/Image.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

// Who gets a loaded thumbnail. Called on the main thread only.
class VTImageLoaderDelegate {
public:
    virtual ~VTImageLoaderDelegate() = default;
    // The path as queued and the decoded image, or null when the file could
    // not be read or decoded or is too large to load.
    virtual void imageWithPath(const std::string& path, const gfx::ImageRef& image) = 0;
};

// One queued load. The path and the delegate are fixed at creation; the
// delegate is held weakly and can be withdrawn, after which the request
// neither decodes (unless already decoding) nor delivers.
class VTImageLoaderRequest {
public:
    using Decoder = std::function<gfx::ImageRef(const std::string& path)>;

    VTImageLoaderRequest(std::string imagePathToLoad, std::weak_ptr<VTImageLoaderDelegate> delegate);

    // Worker thread: decodes the file unless the request was withdrawn.
    void performRequest(const Decoder& decode);
    // Main thread: hands the result to the delegate when it is still there
    // and was not withdrawn.
    void notifyDelegate();

    // The delegate's identity while it is not withdrawn, else null; for
    // matching requests to a delegate, never for calling it.
    const VTImageLoaderDelegate* requestDelegate() const;
    void withdraw() { withdrawn_.store(true, std::memory_order_release); }

    const std::string& imagePathToLoad() const { return iImagePathToLoad; }

private:
    const std::string iImagePathToLoad;
    gfx::ImageRef iLoadedImage;
    const std::weak_ptr<VTImageLoaderDelegate> iRequestDelegate;
    // Kept beside the weak reference so that a delegate can withdraw its
    // requests from its destructor, when the weak reference no longer locks.
    const VTImageLoaderDelegate* const delegateIdentity_;
    std::atomic<bool> withdrawn_{false};
};
