#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"

#include "PromoTestSupport.h"

#include "support/ScopedEnvironment.h"
#include "support/ScreenTest.h"

#include "services/DeviceFacts.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using testing_support::ScopedEnvironment;

class PMSDKDeviceIntrospectionTest : public testing_support::ScreenTest {
protected:
    void SetUp() override { promo_test::freshClientState(); }
    void TearDown() override
    {
        ui::AlertView::dismissAllWithoutCallbacks();
        ui::Application::sharedApplication().unregisterURLScheme("makerone");
        ui::Application::sharedApplication().unregisterURLScheme("promo-test");
    }

    // The bundle's information values replaced by these (on top of the
    // built-in ones) for the test's scope.
    void useInfo(const fnd::Value& info)
    {
        const std::string folder = testing_support::makeTempFolder("bundle");
        ASSERT_TRUE(
            fnd::PropertyList::writePropertyList(info, fnd::Paths::appendingPathComponent(folder, "Info.plist")).ok());
        resources_.emplace("KESTROVA_RESOURCES", folder);
    }

    std::optional<ScopedEnvironment> resources_;
};

TEST_F(PMSDKDeviceIntrospectionTest, TheFactsSentToTheService)
{
    promo_test::freshClientState("device_machine = iPad2,1\ndevice_system_version = 5.1.1\n");
    ScopedEnvironment language("LANGUAGE", std::nullopt), lcAll("LC_ALL", std::nullopt),
        lcMessages("LC_MESSAGES", std::nullopt), lang("LANG", "fr_FR.UTF-8");
    useInfo(fnd::Value::dictionary({{"CFBundleShortVersionString", "2.3"}}));
    EXPECT_EQ(PMSDKDeviceIntrospection::userAppInformation().description(),
              fnd::Value::dictionary({
                                         {"deviceos", "5.1.1"},
                                         {"devicetype", "iPad"},
                                         {"sdkVersion", "1.1.5"},
                                         {"locale", "fr"},
                                         {"appversion", "2.3"},
                                         {"devicemodel", "iPad2,1"},
                                     })
                  .description());
    EXPECT_EQ(PMSDKDeviceIntrospection::localeCountryCode(), "FR");
    EXPECT_EQ(PMSDKDeviceIntrospection::localeCountryName(), "France");
    EXPECT_TRUE(PMSDKDeviceIntrospection::runningOniPad());
    EXPECT_FALSE(PMSDKDeviceIntrospection::runningOniPhone());
    EXPECT_FALSE(PMSDKDeviceIntrospection::runningOniPodTouch());
}

TEST_F(PMSDKDeviceIntrospectionTest, AppVersionFallsBackToTheBuildVersion)
{
    const std::pair<fnd::Value, std::string> cases[] = {
        {fnd::Value::dictionary({{"CFBundleShortVersionString", "2.3"}, {"CFBundleVersion", "230"}}), "2.3"},
        {fnd::Value::dictionary({{"CFBundleShortVersionString", ""}, {"CFBundleVersion", "230"}}), "230"},
        {fnd::Value::dictionary({{"CFBundleShortVersionString", "(null)"}, {"CFBundleVersion", 231}}), "231"},
    };
    for (const auto& [info, version] : cases) {
        useInfo(info);
        EXPECT_EQ(PMSDKDeviceIntrospection::appVersion(), version) << info.description();
    }
}

TEST_F(PMSDKDeviceIntrospectionTest, CheckPlistWarnsOnlyWithoutAShortVersion)
{
    show(std::make_shared<ui::ViewController>());
    PMSDKDeviceIntrospection::checkPlist();
    settle();
    EXPECT_FALSE(driver.visibleAlert());

    useInfo(fnd::Value::dictionary({{"CFBundleShortVersionString", ""}}));
    PMSDKDeviceIntrospection::checkPlist();
    EXPECT_FALSE(driver.visibleAlert());  // on the main loop's next turn
    settle();
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->title(), "Promoboard SDK Debug");
    EXPECT_NE(driver.visibleAlert()->message().find("CFBundleShortVersionString"), std::string::npos);
    EXPECT_EQ(driver.visibleAlert()->buttonTitleAtIndex(0), "OK");
}

TEST_F(PMSDKDeviceIntrospectionTest, URLSchemesOfTheBundleAndOfOtherApplications)
{
    // A bundle that declares no scheme (the application's declares its own).
    useInfo(fnd::Value::dictionary({{"CFBundleShortVersionString", "2.3"}}));
    EXPECT_TRUE(PMSDKDeviceIntrospection::appURLSchemes().empty());
    useInfo(
        fnd::Value::dictionary({{"CFBundleURLTypes",
                                 fnd::Value::array({
                                     fnd::Value::dictionary({{"CFBundleURLSchemes", fnd::Value::array({"a", "b"})}}),
                                     fnd::Value::dictionary({{"CFBundleURLName", "x"}}),
                                     fnd::Value::dictionary({{"CFBundleURLSchemes", fnd::Value::array({"c", 4})}}),
                                 })}}));
    EXPECT_EQ(PMSDKDeviceIntrospection::appURLSchemes(), (std::vector<std::string>{"a", "b", "c"}));

    ui::Application& application = ui::Application::sharedApplication();
    EXPECT_FALSE(PMSDKDeviceIntrospection::deviceHasApp("promo-test://open"));
    application.registerURLScheme("promo-test", [](const std::string&) { return true; });
    EXPECT_TRUE(PMSDKDeviceIntrospection::deviceHasApp("promo-test://open"));

    // The maker's applications, named by the setting.
    EXPECT_FALSE(PMSDKDeviceIntrospection::deviceHasMakerApp1());
    application.registerURLScheme("makerone", [](const std::string&) { return true; });
    promo_test::freshClientState("promotion_maker_schemes = makerone, makertwo\n");
    EXPECT_TRUE(PMSDKDeviceIntrospection::deviceHasMakerApp1());
    EXPECT_FALSE(PMSDKDeviceIntrospection::deviceHasMakerApp2());
    promo_test::freshClientState("promotion_maker_schemes = makerzero makerone\n");
    EXPECT_FALSE(PMSDKDeviceIntrospection::deviceHasMakerApp1());
    EXPECT_TRUE(PMSDKDeviceIntrospection::deviceHasMakerApp2());
}

TEST_F(PMSDKDeviceIntrospectionTest, TheHashedIdentifierIsTheDigestOfTheIdentifierAndALineFeed)
{
    fnd::UserDefaults defaults(promo_test::applicationDefaultsPath("app"));
    const std::string identifier = PMSDKDeviceIntrospection::UDID(defaults);
    EXPECT_EQ(identifier.size(), 40u);
    EXPECT_EQ(PMSDKDeviceIntrospection::hashedUDID(defaults), PMStringUtils::PMMD5Hash(identifier + "\n"));
    // Derived from nothing about the machine.
    EXPECT_NE(identifier, svc::DeviceFacts::uniqueIdentifier());
}

}  // namespace
