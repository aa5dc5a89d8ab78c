#include "postcard/service/PCQueryBuilder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using fnd::Value;

namespace {

TEST(PostcardQueryBuilder, EscapingKeepsOnlyLettersDigitsAndThreeMarks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a b&c", "a%20b%26c"}, {"Az09-_.", "Az09-_."},       {"\xC3\xA9", "%C3%A9"},         {"~", "%7E"},
        {"+", "%2B"},           {"a/b?c=d", "a%2Fb%3Fc%3Dd"}, {"\"<%>\\", "%22%3C%25%3E%5C"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(PCQueryBuilder::URLEscape(text), escaped) << text;
}

TEST(PostcardQueryBuilder, EscapingWithAChosenSetKeepsTheEscapeSet)
{
    // The chosen characters are escaped, the escape set's are kept, and
    // what a URL cannot hold (a control character, non-ASCII) is escaped.
    EXPECT_EQ(PCQueryBuilder::URLEscape("a-b c&d/e\x01\xC3\xA9", "-"), "a%2Db c&d/e%01%C3%A9");
    EXPECT_EQ(PCQueryBuilder::URLEscape("x=1", ""), "x=1");
    EXPECT_EQ(PCQueryBuilder::kEscapeSet.size(), 30u);
}

TEST(PostcardQueryBuilder, ParametersKeepTheirOrderAndNullIsIgnored)
{
    PCQueryBuilder query;
    query.setParam("two words", "b");
    query.setParam(5, "a");
    query.setParam(Value(), "a");  // a null leaves the earlier value
    query.setParam(Value(), "missing");
    query.setParam(Value::dictionary({{"items", Value::array({Value::dictionary({{"product_id", 3}})})}}), "order");
    query.setParam(true, "flag");
    EXPECT_EQ(query.queryString(),
              "b=two%20words&a=5&order=%7B%22items%22%3A%5B%7B%22product_id%22%3A3%7D%5D%7D&flag=1");
    EXPECT_EQ(PCQueryBuilder().queryString(), "");
}

TEST(PostcardQueryBuilder, AListOrDictionaryThatCannotBeJSONIsLeftOut)
{
    testing_support::LogCapture log;
    PCQueryBuilder query;
    query.setParam("1", "a");
    query.setParam(Value::dictionary({{"photo", fnd::Data{1, 2}}}), "bad");
    query.setParam("2", "b");
    EXPECT_EQ(query.queryString(), "a=1&b=2");
    const fnd::Data body = query.queryData();
    EXPECT_EQ(std::string(body.begin(), body.end()).find("(null)"), std::string::npos);
    EXPECT_EQ(std::string(body.begin(), body.end()).find("name=\"bad\""), std::string::npos);
    EXPECT_TRUE(log.contains("bad"));
}

TEST(PostcardQueryBuilder, MultipartBodyByteForByte)
{
    const fnd::Data jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, '\r', '\n', 0xFF, 0xD9};
    PCQueryBuilder query;
    query.setParam("1.1.2", "appversion");
    query.setParam(jpeg, "photo");
    std::string expected =
        "--0xDcDpOqYxC\r\nContent-Disposition: form-data; name=\"appversion\"\r\n\r\n1.1.2\r\n--0xDcDpOqYxC\r\n"
        "Content-Disposition: form-data; name=\"photo\"; filename=\"photo.jpg\"\r\nContent-Type: image/jpg\r\n\r\n";
    expected.append(jpeg.begin(), jpeg.end());
    expected += "\r\n--0xDcDpOqYxC--\r\n";
    const fnd::Data body = query.queryData();
    EXPECT_EQ(std::string(body.begin(), body.end()), expected);

    PCQueryBuilder text;
    text.setParam("a b", "note");
    const fnd::Data escaped = text.queryData();
    EXPECT_EQ(std::string(escaped.begin(), escaped.end()),
              "--0xDcDpOqYxC\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\na%20b\r\n--0xDcDpOqYxC--\r\n");
}

class NamedValues : public PCQueryResource {
public:
    fnd::Value valueForKey(std::string_view key) const override { return key == "known" ? Value("yes") : Value(); }
};

TEST(PostcardQueryBuilder, ParametersFromTheResourceByName)
{
    NamedValues resource;
    PCQueryBuilder query = PCQueryBuilder::queryBuilderForResource(&resource);
    query.setParamWithKey("known");
    query.setParamWithKey("unknown");
    EXPECT_EQ(query.queryString(), "known=yes");
}

}  // namespace
