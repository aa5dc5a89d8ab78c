#include "webclient/FRXMLMapper.h"

#include "support/LogCapture.h"
#include "support/TestHome.h"
#include "support/loopback/LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::optional<fnd::Value> mapped(const std::string& xml)
{
    return FRXMLMapper::dictionaryMappedFromXMLData(std::vector<uint8_t>(xml.begin(), xml.end()));
}

TEST(FRXMLMapperTest, ARepliesElementsAttributesAndTextMapToDictionaries)
{
    auto root = mapped(R"(<rsp stat="ok"><auth><token>T</token><user nsid="N" username="U"/></auth></rsp>)");
    ASSERT_TRUE(root);
    const fnd::Value expected = fnd::Value::dictionary(
        {{"rsp",
          fnd::Value::dictionary(
              {{"stat", "ok"},
               {"auth",
                fnd::Value::dictionary({{"token", fnd::Value::dictionary({{"_text", "T"}})},
                                        {"user", fnd::Value::dictionary({{"nsid", "N"}, {"username", "U"}})}})}})}});
    EXPECT_EQ(*root, expected) << root->description();
    const fnd::Value& rsp = (*root)["rsp"];
    EXPECT_EQ(textContent(rsp["auth"]["token"]), "T");
    EXPECT_EQ(rsp["auth"]["user"]["username"].string(), "U");
}

TEST(FRXMLMapperTest, RepeatedChildrenAndPluralContainersAreArraysInDocumentOrder)
{
    auto two = mapped(R"(<r><p n="1"/><p n="2"/></r>)");
    ASSERT_TRUE(two);
    ASSERT_EQ((*two)["r"]["p"].count(), 2u);
    EXPECT_EQ((*two)["r"]["p"][1]["n"].string(), "2");

    auto three = mapped(R"(<r><p n="1"/><p n="2"/><p n="3"/></r>)");
    ASSERT_TRUE(three);
    ASSERT_TRUE((*three)["r"]["p"].isArray());
    ASSERT_EQ((*three)["r"]["p"].count(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ((*three)["r"]["p"][i]["n"].string(), std::to_string(i + 1));

    auto photos = mapped(R"(<rsp><photos page="1"><photo id="9"/></photos></rsp>)");
    ASSERT_TRUE(photos);
    const fnd::Value& photo = (*photos)["rsp"]["photos"]["photo"];
    ASSERT_TRUE(photo.isArray());
    ASSERT_EQ(photo.count(), 1u);
    EXPECT_EQ(photo[0]["id"].string(), "9");

    auto mixed = mapped("<r>\n  a <b>inner</b> c&amp;d\n</r>");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(textContent((*mixed)["r"]), "\n  a  c&d\n");
    EXPECT_EQ(textContent((*mixed)["r"]["b"]), "inner");
}

TEST(FRXMLMapperTest, MalformedOrFaultyDocumentsMapToNothing)
{
    const char* documents[] = {
        "",
        "not XML",
        "<r><a></r>",
        R"(<rsp><a x="1"><x/></a></rsp>)",  // an attribute and a child of one name
        "<r/></r>",
        "<r></r><s/>",
    };
    for (const char* document : documents) {
        testing_support::LogCapture log;
        EXPECT_EQ(mapped(document), std::nullopt) << document;
        EXPECT_TRUE(log.contains("FRXMLMapper")) << document;
    }
}

TEST(FRXMLMapperTest, NothingOutsideTheDocumentIsReadAndEntitiesCannotExplode)
{
    const std::string secretPath = testing_support::makeTempFolder("xml") + "/secret.txt";
    testing_support::writeTextFile(secretPath, "SECRET-CONTENT");
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"file://" + secretPath + "\"><r>text</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + secretPath + "\"> %p;]><r/>",
    };
    for (const std::string& document : documents) {
        testing_support::LogCapture log;
        auto root = mapped(document);
        if (root) {
            EXPECT_EQ(root->description().find("SECRET"), std::string::npos) << root->description();
        }
    }

    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    laughs += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int level = 2; level <= 9; ++level) {
        laughs += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&lol" + std::to_string(level - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><lolz>&lol9;</lolz>";
    testing_support::LogCapture log;
    EXPECT_EQ(mapped(laughs), std::nullopt);
}

}  // namespace
