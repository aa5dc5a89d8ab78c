// Photos brought in from Facebook: the network check, the consent that comes
// first when it is due, and the picker's answer.

#include "MainScreenTest.h"

#include "ShareManager/UI/VTUIAlertView.h"
#include "ShareManager/VTShareManager.h"
#include "facebook/VTFacebookImagePickerController.h"

#include "network/RoutingTableProvider.h"

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

// Every reachability check of a case reads the network the case sets: a wired
// machine with a default route, unless a case takes the route away.
class FacebookImportTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        net::RoutingTableProvider::setCurrent(network);
    }
    void TearDown() override
    {
        net::RoutingTableProvider::setCurrent(nullptr);
        MainScreenTest::TearDown();
    }
    static net::IPAddress ip(const char* text) { return *net::IPAddress::parse(text); }
    static net::RoutingTable wired()
    {
        return {{{"lo", true, true, {{ip("127.0.0.1"), 8}}}, {"eth0", true, false, {{ip("192.0.2.10"), 24}}}},
                {{ip("0.0.0.0"), 0, "eth0"}}};
    }

    // The main screen at its menu with the import panel shown.
    std::shared_ptr<KestrovaViewController> screenWithImportPanel()
    {
        auto c = showMainScreen();
        c->importButtonTouch();
        settle();
        return c;
    }
    ui::View* importPanel()
    {
        ui::View* cancel = driver.findByAccessibilityLabel("cancel import");
        return cancel ? cancel->superview() : nullptr;
    }
    static VTFacebookImagePickerController* presentedPicker(KestrovaViewController& c)
    {
        auto* navigation = dynamic_cast<ui::NavigationController*>(c.modalViewController().get());
        return navigation ? dynamic_cast<VTFacebookImagePickerController*>(navigation->topViewController()) : nullptr;
    }

    std::shared_ptr<net::FixedRoutingTable> network = std::make_shared<net::FixedRoutingTable>(wired());
};

TEST_F(FacebookImportTest, OfflineSaysSoAndGoesBackToTheMenu)
{
    network->setTable(net::RoutingTable{});
    auto c = showMainScreen();
    c->hideStartViewAnimated(false);
    c->loadFromFB();
    settle();
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Network is not available");
    EXPECT_FALSE(c->modalViewController()) << "no picker";
    EXPECT_EQ(c->start_view()->alpha(), 1);
}

TEST_F(FacebookImportTest, ConsentComesFirstAndOnlyOkOpensThePicker)
{
    auto c = screenWithImportPanel();
    ui::View* panel = importPanel();
    ASSERT_TRUE(panel);

    c->loadFromFB();
    settle();
    ui::AlertView* consent = driver.visibleAlert();
    ASSERT_TRUE(consent);
    EXPECT_TRUE(dynamic_cast<VTUIAlertView*>(consent)) << "the buttons run blocks";
    EXPECT_EQ(consent->title(), "Info");
    EXPECT_FALSE(c->modalViewController()) << "nothing before the answer";
    ASSERT_TRUE(driver.pressAlertButton("Deny"));
    settle();
    EXPECT_FALSE(c->modalViewController());
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_EQ(panel->alpha(), 1) << "the panel stays";
    EXPECT_EQ(defaults().objectForKey(kShowVorteskaAlert), fnd::Value(true)) << "asked again next time";

    c->loadFromFB();
    settle();
    ASSERT_TRUE(driver.visibleAlert()) << "the consent is still due";
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    settle();
    EXPECT_TRUE(presentedPicker(*c));
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_EQ(defaults().objectForKey(kShowVorteskaAlert), fnd::Value(false));
}

TEST_F(FacebookImportTest, ConsentGivenOpensThePickerAtOnceAndItsCancelGoesBackToTheMenu)
{
    defaults().setBool(false, kShowVorteskaAlert);
    auto c = screenWithImportPanel();
    c->hideStartViewAnimated(false);
    c->loadFromFB();
    settle();
    EXPECT_FALSE(driver.visibleAlert());
    auto* picker = presentedPicker(*c);
    ASSERT_TRUE(picker);
    const std::weak_ptr<ui::Responder> first = picker->weak_from_this();

    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(picker->navigationController()->navigationBar()->leftView()));
    settle();
    EXPECT_FALSE(c->modalViewController()) << "the picker is dismissed";
    EXPECT_EQ(c->start_view()->alpha(), 1) << "back at the main menu";
    EXPECT_FALSE(c->selected_image());
    EXPECT_TRUE(first.expired()) << "the cancelled picker is let go";

    // The picker was forgotten: the next import presents a new one.
    c->loadFromFB();
    settle();
    EXPECT_TRUE(presentedPicker(*c));
}

TEST_F(FacebookImportTest, PickedPhotoLoadsAsAFacebookPhoto)
{
    defaults().setBool(false, kShowVorteskaAlert);
    defaults().setBool(true, OptionsViewControllerShowSqareCropKey);
    auto c = showMainScreen();
    c->loadFromFB();
    settle();
    ASSERT_TRUE(presentedPicker(*c));

    // What the picker's callback hands over when the user picks a photo.
    c->facebookPickerFinished(photo(30, 20));
    settle();
    EXPECT_FALSE(c->modalViewController());
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromFacebook);
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(30, 20));
    EXPECT_FALSE(c->squareImageMakerController()) << "a Facebook photo is never offered the square maker";
}

}  // namespace
