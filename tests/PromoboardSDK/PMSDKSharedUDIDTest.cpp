#include "PromoboardSDK/service/PMSDKSharedUDID.h"

#include "PromoTestSupport.h"

#include "services/Pasteboard.h"

#include "foundation/FileManager.h"
#include "foundation/KeyedArchiver.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Dictionary = fnd::Value::Dictionary;

class PMSDKSharedUDIDTest : public testing::Test {
protected:
    void SetUp() override { promo_test::freshClientState(); }

    // The next application on the device: nothing kept from the last one's
    // process.
    std::string identifierOf(fnd::UserDefaults& defaults, fnd::Error* error = nullptr)
    {
        PMSDKSharedUDID::resetForTesting();
        return PMSDKSharedUDID::valueWithError(defaults, error);
    }

    static Dictionary slot(int n)
    {
        const auto pasteboard = svc::Pasteboard::pasteboardWithName(PMSDKSharedUDID::slotName(n), false);
        return pasteboard ? PMSDKSharedUDID::_getDictFromPasteboard(*pasteboard) : Dictionary{};
    }

    static void writeSlot(int n, const Dictionary& dict)
    {
        const auto pasteboard = svc::Pasteboard::pasteboardWithName(PMSDKSharedUDID::slotName(n), true);
        pasteboard->setPersistent(true);
        PMSDKSharedUDID::_setDict(dict, *pasteboard);
    }

    static std::string description(const fnd::Error& error) { return error.userInfo["description"].string(); }

    fnd::UserDefaults first_{promo_test::applicationDefaultsPath("first")};
    fnd::UserDefaults second_{promo_test::applicationDefaultsPath("second")};
};

bool isFortyHexDigits(const std::string& text)
{
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(PMSDKSharedUDIDTest, TheFirstApplicationMakesItAndTheSecondAdoptsIt)
{
    fnd::Error error;
    const std::string identifier = identifierOf(first_, &error);
    EXPECT_TRUE(isFortyHexDigits(identifier)) << identifier;
    EXPECT_EQ(error.code, PMSDKSharedUDID::Retrieved);
    EXPECT_EQ(error.domain, "com.kestrova.shareduid");
    EXPECT_EQ(description(error), "SharedUDID succesfully retrieved");

    const Dictionary local = first_.dictionaryForKey("SharedUDID").value_or(Dictionary{});
    EXPECT_EQ(local.at("SharedUDID"), fnd::Value(identifier));
    EXPECT_EQ(local.at("SharedUDID_slot"), fnd::Value("com.kestrova.shareduid.slot.0"));
    EXPECT_TRUE(local.at("SharedUDID_createdTS").isDate());
    EXPECT_TRUE(local.at("SharedUDID_appUID").isString());
    EXPECT_EQ(slot(0), local);
    // The slot is a file other applications read.
    EXPECT_TRUE(fnd::FileManager::fileExists(
        fnd::Paths::appendingPathComponent(svc::Pasteboard::folder(), "com.kestrova.shareduid.slot.0")));

    EXPECT_EQ(identifierOf(second_, &error), identifier);
    EXPECT_EQ(error.code, PMSDKSharedUDID::Retrieved);
    const Dictionary secondLocal = second_.dictionaryForKey("SharedUDID").value_or(Dictionary{});
    EXPECT_EQ(secondLocal.at("SharedUDID_slot"), fnd::Value("com.kestrova.shareduid.slot.1"));
    EXPECT_NE(secondLocal.at("SharedUDID_appUID"), local.at("SharedUDID_appUID"));
    EXPECT_EQ(slot(1), secondLocal);

    // Asked again, each keeps its identifier and its slot.
    EXPECT_EQ(identifierOf(first_), identifier);
    EXPECT_TRUE(slot(2).empty());
    // Within a process the first answer is kept.
    EXPECT_EQ(PMSDKSharedUDID::valueWithError(first_, &error), identifier);
    EXPECT_EQ(description(error), "SharedUDID in cache from first call");
}

TEST_F(PMSDKSharedUDIDTest, ALocalIdentifierUnlikeTheMostFrequentIsKeptAndReported)
{
    const std::string shared(40, 'a'), other(40, 'b');
    writeSlot(0, {{"SharedUDID", shared}, {"SharedUDID_appUID", "app-0"}});
    writeSlot(1, {{"SharedUDID", shared}, {"SharedUDID_appUID", "app-1"}});
    writeSlot(2, {{"SharedUDID", shared}, {"SharedUDID_appUID", "app-2"}});
    writeSlot(3, {{"SharedUDID", other}, {"SharedUDID_appUID", "app-3"}});
    first_.setObject(fnd::Value::dictionary({{"SharedUDID", other}, {"SharedUDID_appUID", "mine"}}), "SharedUDID");

    fnd::Error error;
    EXPECT_EQ(identifierOf(first_, &error), other);
    EXPECT_EQ(error.code, PMSDKSharedUDID::Compromised);
    EXPECT_EQ(description(error),
              "Found a discrepancy between stored SharedUDID (reliable) and redundant copies; one of the apps on the "
              "device is most likely corrupting the SharedUDID protocol");
    // A newcomer takes the one most slots hold (three to two, the first
    // application having written its own).
    EXPECT_EQ(slot(4).at("SharedUDID"), fnd::Value(other));
    EXPECT_EQ(identifierOf(second_, &error), shared);
    EXPECT_EQ(error.code, PMSDKSharedUDID::Retrieved);
}

TEST_F(PMSDKSharedUDIDTest, OptingOut)
{
    const std::string identifier = identifierOf(first_);
    PMSDKSharedUDID::setOptOut(first_, true);
    const Dictionary local = first_.dictionaryForKey("SharedUDID").value_or(Dictionary{});
    ASSERT_TRUE(local.contains("SharedUDID_optOutTS"));

    // Opted out locally only: the own slot has no opt-out date.
    fnd::Error error;
    EXPECT_EQ(PMSDKSharedUDID::valueWithError(first_, &error), identifier);
    EXPECT_EQ(error.code, PMSDKSharedUDID::Retrieved);

    // Opted out locally and in the own slot.
    writeSlot(0, local);
    EXPECT_EQ(identifierOf(first_, &error), std::string(40, '0'));
    EXPECT_EQ(error.code, PMSDKSharedUDID::OptedOut);
    EXPECT_EQ(description(error),
              fnd::format("Application with unique id %@ is opted-out from SharedUDID as of %@",
                          local.at("SharedUDID_appUID"), local.at("SharedUDID_optOutTS")));

    PMSDKSharedUDID::setOptOut(first_, false);
    EXPECT_EQ(PMSDKSharedUDID::value(first_), identifier);
}

// Any application writes the slots: what is not the convention's shape is a
// free slot, and the newcomer writes over it.
TEST_F(PMSDKSharedUDIDTest, AGarbageSlotCountsAsFree)
{
    const fnd::Data garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'};
    const auto wrongShapes = {
        fnd::Value::dictionary({{"SharedUDID", "short"}}),
        fnd::Value::dictionary({{"SharedUDID", std::string(40, 'A')}}),
        fnd::Value::dictionary({{"SharedUDID", std::string(40, 'c')}, {"SharedUDID_createdTS", "yesterday"}}),
        fnd::Value::dictionary({{"SharedUDID", std::string(40, 'c')}, {"extra", 1}}),
        fnd::Value::array({std::string(40, 'c')}),
    };
    const auto slotZero = svc::Pasteboard::pasteboardWithName(PMSDKSharedUDID::slotName(0), true);
    slotZero->setPersistent(true);
    for (const fnd::Value& shape : wrongShapes) {
        slotZero->setData(*fnd::KeyedArchiver::archivedDataWithRootValue(shape), PMSDKSharedUDID::domain());
        EXPECT_TRUE(PMSDKSharedUDID::_getDictFromPasteboard(*slotZero).empty()) << shape.description();
    }
    slotZero->setData(garbage, PMSDKSharedUDID::domain());
    EXPECT_TRUE(PMSDKSharedUDID::_getDictFromPasteboard(*slotZero).empty());
    slotZero->setData(fnd::Data(PMSDKSharedUDID::kMaxSlotDataSize + 1, 'x'), PMSDKSharedUDID::domain());
    EXPECT_TRUE(PMSDKSharedUDID::_getDictFromPasteboard(*slotZero).empty());

    const std::string identifier = identifierOf(first_);
    EXPECT_TRUE(isFortyHexDigits(identifier));
    EXPECT_EQ(slot(0).at("SharedUDID"), fnd::Value(identifier));
}

TEST_F(PMSDKSharedUDIDTest, FreshIdentifiersAreFortyDigitsAndDiffer)
{
    const std::string a = PMSDKSharedUDID::_generateFreshSharedUDID();
    EXPECT_TRUE(isFortyHexDigits(a)) << a;
    EXPECT_NE(a, PMSDKSharedUDID::_generateFreshSharedUDID());
}

TEST_F(PMSDKSharedUDIDTest, TheDomainIsASetting)
{
    promo_test::freshClientState("promotion_udid_domain = org.example.shared\n");
    fnd::Error error;
    identifierOf(first_, &error);
    EXPECT_EQ(error.domain, "org.example.shared");
    EXPECT_EQ(first_.dictionaryForKey("SharedUDID")->at("SharedUDID_slot"), fnd::Value("org.example.shared.slot.0"));
}

// Run under the thread sanitizer too: two threads asking first get one
// identifier, and one slot is written.
TEST_F(PMSDKSharedUDIDTest, TwoThreadsAskingFirstGetOneIdentifier)
{
    std::string a, b;
    std::thread one([&] { a = PMSDKSharedUDID::value(first_); });
    std::thread two([&] { b = PMSDKSharedUDID::value(first_); });
    one.join();
    two.join();
    EXPECT_TRUE(isFortyHexDigits(a));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(slot(0).empty());
    EXPECT_TRUE(slot(1).empty());
}

}  // namespace
