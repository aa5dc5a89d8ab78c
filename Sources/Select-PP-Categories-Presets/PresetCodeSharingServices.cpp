#include "Select-PP-Categories-Presets/PresetCodeSharingServices.h"

#include "ShareManager/VTShareManager.h"

namespace {

class ShareManagerServices : public PresetCodeSharingServices {
public:
    void tweetMessage(const std::string& message) override { VTShareManager::defaultManager()->tweetMessage(message); }
    void postPresetCodeToFacebook(const std::string& code) override
    {
        VTShareManager::defaultManager()->postPresetCodeToFacebook(code);
    }
    void sendMailWithSubject(const std::string& subject, const std::string& body, bool isHTML) override
    {
        VTShareManager::defaultManager()->sendMailWithSubject(subject, body, isHTML, std::nullopt, nullptr);
    }
};

}  // namespace

std::shared_ptr<PresetCodeSharingServices> PresetCodeSharingServices::shareManager()
{
    return std::make_shared<ShareManagerServices>();
}
