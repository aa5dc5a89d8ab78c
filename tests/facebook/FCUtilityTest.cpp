#include "facebook/core/FCUtility.h"
#include "facebook/requests/FCRequest.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"

#include "uikit/TableView.h"
#include "uikit/View.h"

#include "graphics/Bitmap.h"
#include "graphics/Image.h"

#include "foundation/Bundle.h"
#include "foundation/Date.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(FCPercentCoding, EncodesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(FCUtility::stringByURLEncodingString("a b&c=d'e\xE2\x80\x99"
                                                   "f~g-h.i_j"),
              "a%20b%26c%3Dd%27e%E2%80%99f~g-h.i_j");
    EXPECT_EQ(FCUtility::stringByURLEncodingString(":!*();@/&?#[]+$,='%\""),
              "%3A%21%2A%28%29%3B%40%2F%26%3F%23%5B%5D%2B%24%2C%3D%27%25%22");
}

TEST(FCPercentCoding, DecodesPlusAndEscapesAndKeepsMalformedTextAsWritten)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a+b%20c", "a b c"},     {"caf%C3%A9", "caf\xC3\xA9"}, {"%zz", "%zz"},  // not an escape
        {"%E9", "%E9"},                                                          // a lone Latin-1 byte is not UTF-8
        {"a+%C3%28", "a+%C3%28"},                                                // escapes that make invalid UTF-8
        {"100%", "100%"},                                                        // cut short
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FCUtility::stringByURLDecodingString(text), expected) << text;
}

TEST(FCPercentCoding, ParsesQueries)
{
    using Query = FCUtility::QueryDictionary;
    const std::vector<std::pair<std::string, Query>> cases = {
        {"a=1&&b&c=&a=2", {{"a", "2"}, {"b", ""}, {"c", ""}}},
        {"access_token=x%2By&expires_in=3600", {{"access_token", "x+y"}, {"expires_in", "3600"}}},
        {"k=a=b", {{"k", "a=b"}}},
        {"", {}},
        {"error=%zz&%E9=1&d=%C3%28", {{"error", "%zz"}, {"%E9", "1"}, {"d", "%C3%28"}}},
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(FCUtility::dictionaryByParsingURLQueryPart(query), expected) << query;
}

TEST(FCRequestURL, AppendsParametersInTheirOrder)
{
    EXPECT_EQ(FCRequest::serializeURL("https://h/p?x=1", {{"k", std::string("v w")}}), "https://h/p?x=1&k=v%20w");
    EXPECT_EQ(FCRequest::serializeURL("https://h/p", {}), "https://h/p?");

    FCGraphObject object;
    object.setObject("a b", "name");
    const FCRequestParameters params = {{"z", fnd::Value(12)},
                                        {"a", fnd::Value(0.5)},
                                        {"flag", fnd::Value(true)},
                                        {"object", object},
                                        {"q", std::string("&=")}};
    EXPECT_EQ(FCRequest::serializeURL("https://h/p", params),
              "https://h/p?z=12&a=0.5&flag=1&object=%7B%22name%22%3A%22a%20b%22%7D&q=%26%3D");
}

TEST(FCRequestURL, AGraphObjectWithoutJsonFormIsSentEmptyAndLogged)
{
    FCGraphObject object;
    object.setObject(fnd::Value(fnd::Data{1}), "bytes");
    testing_support::LogCapture log;
    EXPECT_EQ(FCRequest::serializeURL("https://h/p", {{"object", object}}), "https://h/p?object=");
    EXPECT_TRUE(log.contains("no JSON form")) << log.text();
}

TEST(FCRequestURL, LeavesUploadsOutAndSaysSoUnderGet)
{
    FCRequestParameters params = {{"a", std::string("1")}};
    params.set("picture",
               gfx::Image::make(gfx::Bitmap::create(1, 1, gfx::AlphaInfo::PremultipliedFirst, {0, 0, 0, 0}).value()));
    params.set("bytes", fnd::Data{1, 2, 3});
    params.set("a", std::string("2"));  // replaced in place
    {
        testing_support::LogCapture log;
        EXPECT_EQ(FCRequest::serializeURL("https://h/p", params), "https://h/p?a=2");
        EXPECT_EQ(log.count("can not use GET to upload a file"), 2u) << log.text();
    }
    testing_support::LogCapture log;
    EXPECT_EQ(FCRequest::serializeURL("https://h/p", params, "POST"), "https://h/p?a=2");
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

class FCClock : public testing::Test {
protected:
    void TearDown() override { fnd::Date::setNowForTesting({}); }
    void setNow(double seconds)
    {
        fnd::Date::setNowForTesting([seconds] { return fnd::Date::fromTimeIntervalSince1970(seconds); });
    }
};

TEST_F(FCClock, MillisecondsWrapAtTwoToTheThirtyTwo)
{
    setNow(4294967.25);  // 4 294 967 250 ms, just below 2^32
    EXPECT_EQ(FCUtility::currentTimeInMilliseconds(), 4294967250u);
    setNow(4294967.5);  // 4 294 967 500 ms
    EXPECT_EQ(FCUtility::currentTimeInMilliseconds(), 204u);
    setNow(1.0e9 + 0.125);
    EXPECT_EQ(FCUtility::currentTimeInMilliseconds(), static_cast<uint32_t>(1000000000125ull));
}

TEST(FCUtilityTest, RandomTimeIntervalsStayInTheirRange)
{
    std::set<double> seen;
    for (int i = 0; i < 50; ++i) {
        const double interval = FCUtility::randomTimeInterval(2.0, 3.0);
        EXPECT_GE(interval, 2.0);
        EXPECT_LE(interval, 3.0);
        seen.insert(interval);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST(FCUtilityTest, FindsTheGraphObjectWithTheSameID)
{
    const FCGraphObject first(fnd::Value::dictionary({{"id", "1"}}).dictionaryValue());
    const FCGraphObject second(fnd::Value::dictionary({{"id", "2"}, {"name", "b"}}).dictionaryValue());
    const std::vector<FCGraphValue> list = {first, second};
    const std::optional<FCGraphValue> found =
        FCUtility::graphObjectInArray(list, fnd::Value::dictionary({{"id", "2"}}));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isSameObject(second));
    EXPECT_FALSE(FCUtility::graphObjectInArray(list, fnd::Value::dictionary({{"id", "3"}})));
}

TEST(FCUtilityTest, AnIDIsAStringIDOrTheDescription)
{
    EXPECT_EQ(FCUtility::stringFBIDFromObject(fnd::Value::dictionary({{"id", "42"}})), "42");
    EXPECT_EQ(FCUtility::stringFBIDFromObject(FCGraphObject(fnd::Value::dictionary({{"id", "7"}}).dictionaryValue())),
              "7");
    EXPECT_EQ(FCUtility::stringFBIDFromObject(12), "12");
    EXPECT_EQ(FCUtility::stringFBIDFromObject(fnd::Value::dictionary({{"id", 5}})),
              fnd::Value::dictionary({{"id", 5}}).description());
}

TEST(FCUtilityTest, CentresAViewOverTheTablesRows)
{
    auto container = std::make_shared<ui::View>(ui::Rect(0, 0, 400, 600));
    auto table = std::make_shared<ui::TableView>(ui::Rect(10, 50, 300, 230));
    table->setRowHeight(44);
    auto spinner = std::make_shared<ui::View>(ui::Rect(0, 0, 20, 20));
    container->addSubview(table);
    container->addSubview(spinner);
    FCUtility::centerView(*spinner, *table);
    // 230 / 44 = 5 whole rows, 5 / 2 = 2: y = 22 + 88 in the table, 50 lower in the container.
    EXPECT_EQ(spinner->center(), (ui::Point{160, 160}));

    auto loose = std::make_shared<ui::View>(ui::Rect(30, 30, 20, 20));
    FCUtility::centerView(*loose, *table);
    EXPECT_EQ(loose->center(), (ui::Point{0, 0}));
}

class FCResources : public testing::Test {
protected:
    void SetUp() override
    {
        savedRoots_ = fnd::Bundle::main().resourceRoots();
        root_ = testing_support::makeTempFolder("resources");
        fnd::Bundle::main().setResourceRoots({root_});
        FCUtility::resetFacebookSDKBundleForTesting();
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots(savedRoots_);
        FCUtility::resetFacebookSDKBundleForTesting();
    }

    std::vector<std::string> savedRoots_;
    std::string root_;
};

TEST_F(FCResources, TheResourceFolderIsFoundOnce)
{
    const std::string folder = root_ + "/FacebookClientResources.bundle";
    std::filesystem::create_directory(folder);
    EXPECT_EQ(FCUtility::facebookSDKBundle(), folder);
    std::filesystem::remove(folder);
    EXPECT_EQ(FCUtility::facebookSDKBundle(), folder);
    FCUtility::resetFacebookSDKBundleForTesting();
    EXPECT_FALSE(FCUtility::facebookSDKBundle());
}

TEST_F(FCResources, TextsComeFromTheBundleOrTheDefault)
{
    EXPECT_EQ(FCUtility::localizedStringForKey("Done", "Finished"), "Finished");  // no bundle
    EXPECT_EQ(FCUtility::localizedStringForKey("Done", "", std::nullopt), "");
    EXPECT_EQ(FCUtility::localizedStringForKey("Done", "", std::string("/b")), "Done");
    EXPECT_EQ(FCUtility::localizedStringForKey("Done", "Finished", std::string("/b")), "Finished");
}

}  // namespace
