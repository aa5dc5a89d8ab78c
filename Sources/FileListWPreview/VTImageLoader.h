#pragma once

#include "FileListWPreview/VTImageLoaderRequest.h"

#include "foundation/Lock.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Decodes the Documents list's thumbnails on one background thread at low
// priority, one file at a time in queue order with a short pause between
// files, and hands each result to its delegate on the main thread.
//
// Queueing and withdrawing happen on the main thread. Once a delegate's
// requests are withdrawn (or all are), that delegate hears nothing more, not
// even a result the worker had already finished: results travel to the main
// thread as posted tasks, and a task whose request was withdrawn meanwhile
// delivers nothing.
class VTImageLoader {
public:
    // Longer sides at or above this are not decoded at all: the delegate gets
    // no image, without the cost (or the memory) of opening the picture.
    static constexpr int kMaxLoadingResolution = 7000;
    // The square, in points, that a decoded thumbnail must still cover.
    static constexpr int kThumbnailCoverPoints = 90;
    static constexpr double kWorkerPriority = 0.1;
    static constexpr double kPauseBetweenFiles = 0.05;

    static VTImageLoader& getStaticInstance();

    static void loadImage(const std::string& path, std::weak_ptr<VTImageLoaderDelegate> delegate);
    static void cancelLoadImageForDelegate(const VTImageLoaderDelegate* delegate);
    void cancelAllRunningRequests();

    void addRequestForLoadImage(const std::string& path, std::weak_ptr<VTImageLoaderDelegate> delegate);
    void removeRequestsLoadImageForDelegate(const VTImageLoaderDelegate* delegate);

    // The reduced decode the worker runs: null for an unreadable, damaged or
    // too large picture; otherwise upright, its shorter side covering
    // coverPixels (never enlarged).
    static gfx::ImageRef decodeThumbnail(const std::string& path, int coverPixels);

    bool isRunning() const;
    // Tests replace the decoder to watch or hold the worker; an empty one
    // puts the real decoder back.
    void setDecoderForTesting(VTImageLoaderRequest::Decoder decoder);

private:
    using RequestRef = std::shared_ptr<VTImageLoaderRequest>;

    VTImageLoader() = default;
    void performPendingRequests(VTImageLoaderRequest::Decoder decode);
    void deliver(const RequestRef& request);

    mutable fnd::Lock iRequestsListLock{"VTImageLoader.requests"};
    std::deque<RequestRef> iPendingRequests;
    // Finished requests whose result is on its way to the main thread.
    std::vector<RequestRef> deliveringRequests_;
    bool isRunning_ = false;
    VTImageLoaderRequest::Decoder decoderForTesting_;
};
