#pragma once

#include "ShareManager/ShareTypes.h"

#include "graphics/Image.h"

#include <functional>
#include <string>
#include <string_view>

class VTShareManager;

// The setting's value; when it is not set, logged by its name as what the
// service's `use` needs.
std::string requiredServiceSetting(std::string_view service, std::string_view setting, std::string_view use);
// The same for a host setting ("name[:port]"); a value of another form is
// logged with its key and the file, and is "" too: nothing is sent for it.
std::string requiredServiceHost(std::string_view service, std::string_view setting, std::string_view use);

// What a share run hands a web-service manager: the image, the share
// manager's upload step, the caller's completion block and the follow-up of
// a sign-in. Main thread.
class ServiceShareRun {
public:
    using CompletionBlock = std::function<void(VTShareManager& manager, bool success)>;

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image) { image_ = std::move(image); }
    const UploadBlock& uploadBlock() const { return uploadBlock_; }
    void setUploadBlock(UploadBlock block) { uploadBlock_ = std::move(block); }
    const CompletionBlock& completionBlock() const { return completionBlock_; }
    void setCompletionBlock(CompletionBlock block) { completionBlock_ = std::move(block); }
    const PostAuthorizationBlock& postAuthorizationBlock() const { return postAuthorizationBlock_; }
    void setPostAuthorizationBlock(PostAuthorizationBlock block) { postAuthorizationBlock_ = std::move(block); }

    // Calls the completion block, when set, with the shared share manager.
    void evaluateCompletionBlock(bool result) const;
    // Calls the post-authorisation block when set; the block may clear itself.
    void evaluatePostAuthorizationBlock() const;

protected:
    ~ServiceShareRun() = default;

private:
    gfx::ImageRef image_;
    UploadBlock uploadBlock_;
    CompletionBlock completionBlock_;
    PostAuthorizationBlock postAuthorizationBlock_;
};
