#include "FileListWPreview/VTImageLoader.h"

#include "uikit/Screen.h"

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include "graphics/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <mutex>

VTImageLoader& VTImageLoader::getStaticInstance()
{
    // Never destroyed: a worker may still be finishing while the process exits.
    static VTImageLoader* instance = new VTImageLoader();
    return *instance;
}

void VTImageLoader::loadImage(const std::string& path, std::weak_ptr<VTImageLoaderDelegate> delegate)
{
    getStaticInstance().addRequestForLoadImage(path, std::move(delegate));
}

void VTImageLoader::cancelLoadImageForDelegate(const VTImageLoaderDelegate* delegate)
{
    getStaticInstance().removeRequestsLoadImageForDelegate(delegate);
}

void VTImageLoader::addRequestForLoadImage(const std::string& path, std::weak_ptr<VTImageLoaderDelegate> delegate)
{
    auto request = std::make_shared<VTImageLoaderRequest>(path, std::move(delegate));
    std::lock_guard guard(iRequestsListLock);
    iPendingRequests.push_back(std::move(request));
    if (isRunning_)
        return;
    // Set under the same lock as the worker's last emptiness check, so a
    // request queued just as a worker ends starts the next one.
    isRunning_ = true;
    VTImageLoaderRequest::Decoder decode = decoderForTesting_;
    if (!decode) {
        const int cover = static_cast<int>(std::ceil(kThumbnailCoverPoints * ui::Screen::mainScreen().scale()));
        decode = [cover](const std::string& file) { return decodeThumbnail(file, cover); };
    }
    // `this` is the process's one loader, which is never destroyed.
    fnd::Thread::detach([this, decode] { performPendingRequests(decode); }, "VTImageLoader");
}

void VTImageLoader::removeRequestsLoadImageForDelegate(const VTImageLoaderDelegate* delegate)
{
    if (!delegate)
        return;
    std::lock_guard guard(iRequestsListLock);
    auto withdrawIfMatching = [delegate](const RequestRef& r) {
        if (r->requestDelegate() == delegate)
            r->withdraw();
    };
    std::for_each(deliveringRequests_.begin(), deliveringRequests_.end(), withdrawIfMatching);
    std::for_each(iPendingRequests.begin(), iPendingRequests.end(), withdrawIfMatching);
    // A request under decode leaves the queue too: the worker then finds it
    // no longer first and drops its result.
    std::erase_if(iPendingRequests, [](const RequestRef& r) { return !r->requestDelegate(); });
}

void VTImageLoader::cancelAllRunningRequests()
{
    std::lock_guard guard(iRequestsListLock);
    for (auto& request : iPendingRequests)
        request->withdraw();
    for (auto& request : deliveringRequests_)
        request->withdraw();
    iPendingRequests.clear();
    deliveringRequests_.clear();
}

bool VTImageLoader::isRunning() const
{
    std::lock_guard guard(iRequestsListLock);
    return isRunning_;
}

void VTImageLoader::setDecoderForTesting(VTImageLoaderRequest::Decoder decoder)
{
    std::lock_guard guard(iRequestsListLock);
    decoderForTesting_ = std::move(decoder);
}

void VTImageLoader::performPendingRequests(VTImageLoaderRequest::Decoder decode)
{
    fnd::Thread::setThreadPriority(kWorkerPriority);
    for (;;) {
        RequestRef request;
        {
            std::lock_guard guard(iRequestsListLock);
            if (iPendingRequests.empty()) {
                isRunning_ = false;
                return;
            }
            request = iPendingRequests.front();
        }
        request->performRequest(decode);
        {
            std::lock_guard guard(iRequestsListLock);
            if (!iPendingRequests.empty() && iPendingRequests.front() == request) {
                iPendingRequests.pop_front();
                if (request->requestDelegate()) {
                    deliveringRequests_.push_back(request);
                    // `this` is the process's one loader, which is never destroyed.
                    fnd::RunLoop::performOnMainThread([this, request] { deliver(request); });
                }
            }
        }
        fnd::Thread::sleepFor(kPauseBetweenFiles);
    }
}

void VTImageLoader::deliver(const RequestRef& request)
{
    {
        std::lock_guard guard(iRequestsListLock);
        std::erase(deliveringRequests_, request);
    }
    request->notifyDelegate();
}

gfx::ImageRef VTImageLoader::decodeThumbnail(const std::string& path, int coverPixels)
{
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return nullptr;
    auto info = gfx::readImageInfo(*bytes);
    if (!info || info->width <= 0 || info->height <= 0)
        return nullptr;
    const int longer = std::max(info->width, info->height);
    const int shorter = std::min(info->width, info->height);
    if (longer >= kMaxLoadingResolution)
        return nullptr;
    // decodeThumbnail fits the longer side; size it so the shorter one still
    // covers the square the list crops to.
    const double needed = std::ceil(double(coverPixels) * longer / shorter);
    const int maxPixelSize = static_cast<int>(std::min<double>(longer, needed));
    auto decoded = gfx::decodeThumbnail(*bytes, std::max(1, maxPixelSize));
    if (!decoded)
        return nullptr;
    return gfx::Image::make(decoded->bitmap);
}
