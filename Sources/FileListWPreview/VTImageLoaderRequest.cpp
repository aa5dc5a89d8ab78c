#include "FileListWPreview/VTImageLoaderRequest.h"

VTImageLoaderRequest::VTImageLoaderRequest(std::string imagePathToLoad, std::weak_ptr<VTImageLoaderDelegate> delegate)
    : iImagePathToLoad(std::move(imagePathToLoad)), iRequestDelegate(std::move(delegate)),
      delegateIdentity_(iRequestDelegate.lock().get())
{
}

void VTImageLoaderRequest::performRequest(const Decoder& decode)
{
    iLoadedImage.reset();
    if (!requestDelegate())
        return;
    iLoadedImage = decode(iImagePathToLoad);
}

void VTImageLoaderRequest::notifyDelegate()
{
    if (!requestDelegate())
        return;
    if (auto delegate = iRequestDelegate.lock())
        delegate->imageWithPath(iImagePathToLoad, iLoadedImage);
}

const VTImageLoaderDelegate* VTImageLoaderRequest::requestDelegate() const
{
    return withdrawn_.load(std::memory_order_acquire) ? nullptr : delegateIdentity_;
}
