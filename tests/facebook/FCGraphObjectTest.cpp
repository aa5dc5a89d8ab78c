#include "facebook/core/FCGraphObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

fnd::Value userReply()
{
    return fnd::Value::dictionary({
        {"id", "100"},
        {"name", "Ada"},
        {"age", 36},
        {"score", 4.5},
        {"location", fnd::Value::dictionary({{"city", "London"}})},
        {"images", fnd::Value::array({fnd::Value::dictionary({{"source", "a.jpg"}}), "b.jpg", 7})},
    });
}

TEST(FCGraphObject, ANestedDictionaryReadTwiceIsTheSameWrapperSharedWithItsParent)
{
    FCGraphObject user(userReply().dictionaryValue());
    FCGraphValue first = user.objectForKey("location");
    FCGraphValue second = user.objectForKey("location");
    ASSERT_NE(first.graphObject(), nullptr);
    EXPECT_TRUE(first.isSameObject(second));

    first.graphObject()->setObject("Paris", "city");
    EXPECT_EQ(user.value()["location"]["city"], fnd::Value("Paris"));
    EXPECT_EQ(user.dictionaryForKey("location")->stringForKey("city"), "Paris");

    FCGraphObjectArray images = *user.arrayForKey("images");
    EXPECT_TRUE(images.objectAtIndex(0).isSameObject(images.objectAtIndex(0)));
    images.dictionaryAtIndex(0)->setObject("c.jpg", "source");
    EXPECT_EQ(user.value()["images"][0]["source"], fnd::Value("c.jpg"));
}

TEST(FCGraphObject, WrappingCopiesOnlyTheTopLevelOfItsInput)
{
    fnd::Value::Dictionary reply = userReply().dictionaryValue();
    FCGraphObject user(reply);
    user.setObject("Grace", "name");
    EXPECT_EQ(reply["name"], fnd::Value("Ada"));
    FCGraphObject handle = user;  // a handle, not a copy
    handle.removeObjectForKey("age");
    EXPECT_EQ(user.count(), 5u);
}

TEST(FCGraphObject, TypedReadsAnswerAbsentForMissingOrOtherTypes)
{
    FCGraphObject user(userReply().dictionaryValue());
    EXPECT_EQ(user.stringForKey("name"), "Ada");
    EXPECT_EQ(user.integerForKey("age"), 36);
    EXPECT_EQ(user.realForKey("score"), 4.5);
    EXPECT_EQ(user.realForKey("age"), 36.0);
    EXPECT_FALSE(user.stringForKey("missing"));
    EXPECT_FALSE(user.stringForKey("age"));
    EXPECT_FALSE(user.integerForKey("name"));
    EXPECT_FALSE(user.integerForKey("score"));
    EXPECT_FALSE(user.realForKey("name"));
    EXPECT_FALSE(user.arrayForKey("location"));
    EXPECT_FALSE(user.dictionaryForKey("images"));
    EXPECT_TRUE(user.objectForKey("missing").isNull());
    FCGraphObject large(
        fnd::Value::dictionary({{"id", fnd::Value(uint64_t{18446744073709551615U})}}).dictionaryValue());
    EXPECT_EQ(large.realForKey("id"), 18446744073709551615.0) << "an unsigned integer reads as a real too";
    EXPECT_FALSE(large.integerForKey("id")) << "beyond the signed range";

    FCGraphObjectArray images = *user.arrayForKey("images");
    EXPECT_EQ(images.stringAtIndex(1), "b.jpg");
    EXPECT_EQ(images.integerAtIndex(2), 7);
    EXPECT_EQ(images.realAtIndex(2), 7.0);
    EXPECT_FALSE(images.stringAtIndex(0));
    EXPECT_FALSE(images.stringAtIndex(3));
    EXPECT_FALSE(images.dictionaryAtIndex(1));
    EXPECT_FALSE(images.arrayAtIndex(0));
    EXPECT_TRUE(images.objectAtIndex(99).isNull());
}

TEST(FCGraphObject, PropertyMessagesReadAndStoreByTheirShape)
{
    FCGraphObject user(userReply().dictionaryValue());
    EXPECT_EQ(user.perform("name")->value(), fnd::Value("Ada"));
    EXPECT_EQ(user.perform("id")->value(), fnd::Value("100"));
    EXPECT_TRUE(user.perform("missing")->isNull());

    const FCGraphValue grace("Grace");
    ASSERT_TRUE(user.perform("setName:", {&grace, 1}));
    EXPECT_EQ(user.stringForKey("name"), "Grace");
    ASSERT_TRUE(user.perform("setX:", {&grace, 1}));
    EXPECT_EQ(user.stringForKey("x"), "Grace");

    const fnd::Result<FCGraphValue> refused = user.perform("set:", {&grace, 1});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().domain, FCGraphObjectErrorDomain);
    EXPECT_NE(refused.error().localizedDescription().find("'set:'"), std::string::npos);
    EXPECT_FALSE(user.perform("setName:"));  // a write needs its value
    EXPECT_FALSE(user.perform("objectForKey:ofType:", {&grace, 1}));
    EXPECT_EQ(user.count(), 7u);

    EXPECT_TRUE(user.respondsToSelector("name"));
    EXPECT_TRUE(user.respondsToSelector("setName:"));
    EXPECT_TRUE(user.respondsToSelector("setObject:forKey:"));
    EXPECT_FALSE(user.respondsToSelector("set:"));
    EXPECT_FALSE(user.respondsToSelector("objectAtIndex:"));
}

TEST(FCGraphObject, WrappingAWrapperReturnsItAndOtherValuesStayAsTheyAre)
{
    FCGraphObject user(userReply().dictionaryValue());
    EXPECT_TRUE(FCGraphObject::graphObjectWrappingObject(user).isSameObject(user));
    FCGraphObjectArray list;
    EXPECT_TRUE(FCGraphObject::graphObjectWrappingObject(list).isSameObject(list));

    const FCGraphValue text = FCGraphObject::graphObjectWrappingObject("text");
    ASSERT_NE(text.plainValue(), nullptr);
    EXPECT_EQ(*text.plainValue(), fnd::Value("text"));
    EXPECT_NE(FCGraphObject::graphObjectWrappingObject(fnd::Value::dictionary()).graphObject(), nullptr);
    EXPECT_NE(FCGraphObject::graphObjectWrappingObject(fnd::Value::array()).graphObjectArray(), nullptr);
    EXPECT_EQ(FCGraphObject::graphObject().count(), 0u);
}

TEST(FCGraphObject, IDsMatchOnlyAsEqualStrings)
{
    const FCGraphObject a(fnd::Value::dictionary({{"id", "7"}}).dictionaryValue());
    const FCGraphObject b(fnd::Value::dictionary({{"id", "7"}, {"name", "x"}}).dictionaryValue());
    const FCGraphObject c(fnd::Value::dictionary({{"id", 7}}).dictionaryValue());
    const FCGraphObject d(fnd::Value::dictionary({{"id", 7}}).dictionaryValue());
    EXPECT_TRUE(FCGraphObject::isGraphObjectID(a, b));
    EXPECT_TRUE(FCGraphObject::isGraphObjectID(a, fnd::Value::dictionary({{"id", "7"}})));
    EXPECT_FALSE(FCGraphObject::isGraphObjectID(c, d));
    EXPECT_TRUE(FCGraphObject::isGraphObjectID(c, c));
    EXPECT_FALSE(FCGraphObject::isGraphObjectID(a, c));
    EXPECT_FALSE(FCGraphObject::isGraphObjectID(FCGraphValue(), FCGraphValue()));
}

TEST(FCGraphObject, MessageShapes)
{
    const std::vector<std::pair<const char*, FCGraphObjectImplType>> cases = {
        {"name", FCGraphObjectImplType::Getter},    {"setName:", FCGraphObjectImplType::Setter},
        {"setX:", FCGraphObjectImplType::Setter},   {"set:", FCGraphObjectImplType::None},
        {"name:", FCGraphObjectImplType::None},     {"setName:other:", FCGraphObjectImplType::None},
        {"setName:x", FCGraphObjectImplType::None}, {"", FCGraphObjectImplType::None},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(FCGraphObject::inferredImplTypeForSelector(name), expected) << name;
}

TEST(FCGraphObject, ProtocolInference)
{
    const FCProtocol user{"FCGraphUser", {"name", "setName:"}, {}, {&FCGraphObjectProtocol()}};
    const FCProtocol notAdopting{"Plain", {"name"}, {}, {}};
    const FCProtocol withOptional{"Optional", {"name"}, {"birthday"}, {&FCGraphObjectProtocol()}};
    const FCProtocol withOtherMessage{"Other", {"name", "reloadWith:and:"}, {}, {&FCGraphObjectProtocol()}};
    const FCProtocol adoptsBad{"AdoptsBad", {"name"}, {}, {&FCGraphObjectProtocol(), &withOtherMessage}};
    const FCProtocol place{"FCGraphPlace", {"city"}, {}, {&user}};

    struct Case {
        const FCProtocol* protocol;
        bool checkAdoption;
        bool inferable;
    };
    const std::vector<Case> cases = {
        {&notAdopting, true, false},             // 1: adoption required and missing
        {&notAdopting, false, true},             //    not required
        {&FCGraphObjectProtocol(), true, true},  // 2: the protocol itself
        {&withOptional, true, false},            // 3: an optional message
        {&withOtherMessage, true, false},        // 4: a message of neither shape
        {&adoptsBad, true, false},               // 5: an adopted protocol that is not inferable
        {&place, true, true},                    //    adopted protocols that are
        {&user, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FCGraphObject::isProtocolImplementationInferable(*c.protocol, c.checkAdoption), c.inferable)
            << c.protocol->name << (c.checkAdoption ? " (adoption checked)" : "");

    FCGraphObject object;
    EXPECT_TRUE(object.conformsToProtocol(FCGraphObjectProtocol()));
    EXPECT_TRUE(object.conformsToProtocol(FCBaseObjectProtocol()));
    EXPECT_TRUE(object.conformsToProtocol(place));
    EXPECT_FALSE(object.conformsToProtocol(notAdopting));
}

TEST(FCGraphObject, KeysAndElementsAreWrappedBeforeTheyAreListed)
{
    FCGraphObject user(userReply().dictionaryValue());
    EXPECT_EQ(user.keyEnumerator(), (std::vector<std::string>{"age", "id", "images", "location", "name", "score"}));
    EXPECT_EQ(user.value(), userReply());

    FCGraphObjectArray images = *user.arrayForKey("images");
    std::vector<FCGraphValue> elements = images.objectEnumerator();
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_TRUE(elements[0].isSameObject(images.objectAtIndex(0)));
    std::vector<FCGraphValue> reversed = images.reverseObjectEnumerator();
    EXPECT_TRUE(reversed[2].isSameObject(elements[0]));
    EXPECT_EQ(reversed[0].value(), fnd::Value(7));
}

TEST(FCGraphObjectArray, ChangesGoStraightToTheArray)
{
    FCGraphObjectArray list(fnd::Value::array({1, 2}).arrayValue());
    list.addObject(3);
    EXPECT_TRUE(list.insertObject(0, 0));
    EXPECT_FALSE(list.insertObject(9, 9));
    EXPECT_TRUE(list.replaceObjectAtIndex(1, "one"));
    EXPECT_FALSE(list.replaceObjectAtIndex(4, 0));
    EXPECT_EQ(list.value(), fnd::Value::array({0, "one", 2, 3}));
    EXPECT_TRUE(list.removeObjectAtIndex(0));
    EXPECT_FALSE(list.removeObjectAtIndex(3));
    EXPECT_TRUE(list.removeLastObject());
    EXPECT_EQ(list.value(), fnd::Value::array({"one", 2}));
    EXPECT_EQ(list.count(), 2u);
    EXPECT_TRUE(list.removeLastObject());
    EXPECT_TRUE(list.removeLastObject());
    EXPECT_FALSE(list.removeLastObject());
}

}  // namespace
