#include "ServiceTestSupport.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/twitter/VTTwitterShareManager.h"

#include "webclient/TwitterAccountKeys.h"

#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// The share manager's two managers as the caption form of their services
// reaches them.
class ShareManagerServicesTest : public share_services_test::ServiceScreenTest {
protected:
    std::shared_ptr<ImageServicePreUploadingViewController> openForm(ImageServiceType type)
    {
        manager->startPreUploadingForService(type, picture(40, 30), [](const gfx::ImageRef&, const std::string&) {});
        settle();
        return manager->imageServicePreUploadingViewController();
    }
};

TEST_F(ShareManagerServicesTest, TheManagersAreMadeOnceAndKept)
{
    const auto twitter = manager->twitterShareManager();
    const auto flickr = manager->flickrShareManager();
    ASSERT_TRUE(twitter);
    ASSERT_TRUE(flickr);
    EXPECT_EQ(manager->twitterShareManager(), twitter);
    EXPECT_EQ(manager->flickrShareManager(), flickr);
}

TEST_F(ShareManagerServicesTest, TheFormShowsTheSignedInUserAndSignsOutOfItsService)
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    OAuth& oAuth = *manager->twitterShareManager()->twitterOAuth();
    oAuth.setScreen_name("tea_drinker");
    oAuth.setOauth_token_authorized(true);
    oAuth.saveOAuthTwitterContextToUserDefaults();
    defaults.setObject(fnd::Value(std::string("T")), kFlickrAuthTokenKey);
    defaults.setObject(fnd::Value(std::string("flickr_user")), kFlickrUserNameKey);

    const struct {
        ImageServiceType type;
        std::string userName;
        std::function<bool()> signedIn;
    } cases[] = {
        {ImageServiceType::Twitter, "tea_drinker",
         [&] { return manager->twitterShareManager()->isTwitterAuthorized(); }},
        {ImageServiceType::Flickr, "flickr_user", [&] { return manager->flickrShareManager()->isFlickrAuthorized(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        auto form = openForm(c.type);
        ASSERT_TRUE(form);
        EXPECT_EQ(manager->imageServicePreUploadingUserNameForService(c.type, *form), c.userName);
        ASSERT_TRUE(c.signedIn());
        manager->imageServicePreUploadingLogOutForService(c.type, *form);
        EXPECT_FALSE(c.signedIn());
        EXPECT_EQ(manager->imageServicePreUploadingViewController(), nullptr) << "the form goes";
    }
    EXPECT_TRUE(defaults.objectForKey(kTwitterOAuthTokenAuthorizedKey).isNull());
    EXPECT_TRUE(defaults.objectForKey(kFlickrUserNameKey).isNull());
}

}  // namespace
