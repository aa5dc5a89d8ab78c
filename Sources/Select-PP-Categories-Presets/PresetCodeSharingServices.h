#pragma once

#include <memory>
#include <string>

// Where the share screen sends a code: the share manager's tweet, Facebook
// post and mail, behind one small interface so that a test can record them.
class PresetCodeSharingServices {
public:
    virtual ~PresetCodeSharingServices() = default;
    virtual void tweetMessage(const std::string& message) = 0;
    virtual void postPresetCodeToFacebook(const std::string& code) = 0;
    // An HTML or plain mail without an image and without a completion block.
    virtual void sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML) = 0;

    // The shared VTShareManager's operations.
    static std::shared_ptr<PresetCodeSharingServices> shareManager();
};
