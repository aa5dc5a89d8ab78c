#include "PromoboardSDK/service/PMTranslator.h"

#include "PromoServiceTestSupport.h"

#include "support/ScopedEnvironment.h"

#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>

using promo_test::RecordingResponder;
using promo_test::runUntil;

namespace {

constexpr const char* kDictionaryPath = "/ws/generic/dictionary.php";

TEST(PMTranslatorTextsTest, TheBuiltInTablesHoldThirtyFourTextsInThreeLanguages)
{
    EXPECT_EQ(PMTranslator::builtInTexts().size(), 34u);
    EXPECT_EQ(PMTranslator::builtInTable("fr").at("SPONSORED"), "Sponsorisé");
    EXPECT_EQ(PMTranslator::builtInTable("es").at("CLEAR"), "Todo Leído");
    EXPECT_EQ(PMTranslator::builtInTable("en").at("SPONSORED"), "Promoted");
    EXPECT_EQ(PMTranslator::builtInTable("de").at("CLEAR"), "Mark all as Read");
    EXPECT_EQ(PMTranslator::builtInTable("de").size(), 34u);
}

class PMTranslatorTest : public promo_test::PromoServiceTest {
protected:
    void SetUp() override
    {
        promo_test::PromoServiceTest::SetUp();
        updated = fnd::NotificationCenter::defaultCenter().observe(
            PMTranslator::kDictionaryUpdatedNotification, nullptr, [this](const fnd::Notification&) { ++updates; });
    }
    // Sends an ordinary request and waits for its answer: a download the
    // translator started before it would have reached the service by then.
    void settle()
    {
        auto responder = std::make_shared<RecordingResponder>();
        PMSDKWebService::getJSONresponseFromService(101, {}, "POST", true, responder);
        responder->awaitAnswer();
    }
    static PMTranslator& translator() { return PMTranslator::sharedInstance(); }

    std::atomic<int> updates = 0;
    fnd::ObservationToken updated;
};

TEST_F(PMTranslatorTest, TheBuiltInTextsOfTheLanguageComeFirst)
{
    service->script(kDictionaryPath, 200, "{}", "held");
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases = {
        {"fr_FR.UTF-8", {"SPONSORED", "Sponsorisé"}},
        {"es_ES.UTF-8", {"CLEAR", "Todo Leído"}},
        {"de_DE.UTF-8", {"CLEAR", "Mark all as Read"}},
    };
    for (const auto& [locale, text] : cases) {
        testing_support::ScopedEnvironment language("LC_ALL", locale);
        translator().resetForTesting();
        EXPECT_EQ(translator().localizedStringForKey(text.first), text.second) << locale;
    }
}

TEST_F(PMTranslatorTest, AFirstLaunchDownloadsCachesAndAnnouncesTheServiceTable)
{
    testing_support::ScopedEnvironment language("LC_ALL", "de_DE.UTF-8");
    service->script(kDictionaryPath, 200, "{\"dictionary\":{\"CLOSE\":\"Schliessen\",\"n\":3}}", "held");
    translator().resetForTesting();
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Close");
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    const auto sent = service->requestsTo(kDictionaryPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].form, (std::map<std::string, std::string>{{"lang", "de"}, {"sets", "COMMON,SDK,SDK_IOS"}}));
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return updates == 1; }));
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Schliessen");
    // Not a text: dropped.
    EXPECT_EQ(translator().words(), (std::map<std::string, std::string>{{"CLOSE", "Schliessen"}}));
    EXPECT_EQ(PMSDKCache::getObjectFromCacheWithFilename("pm_dictionary_de", PMSDKCache::Type::Dictionary),
              fnd::Value::dictionary({{"CLOSE", "Schliessen"}}));
}

TEST_F(PMTranslatorTest, ACacheYoungerThanAWeekSuppressesTheDownload)
{
    testing_support::ScopedEnvironment language("LC_ALL", "fr_FR.UTF-8");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::dictionary({{"CLOSE", "Fermer (cache)"}}), "pm_dictionary_fr");
    promo_test::ageCacheFile(PMSDKCache::hashForName("pm_dictionary_fr"), 6 * 86400);
    translator().resetForTesting();
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Fermer (cache)");
    settle();
    EXPECT_TRUE(service->requestsTo(kDictionaryPath).empty());
}

TEST_F(PMTranslatorTest, AnOlderCacheIsShownAndReplaced)
{
    testing_support::ScopedEnvironment language("LC_ALL", "fr_FR.UTF-8");
    service->script(kDictionaryPath, 200, "{\"dictionary\":{\"CLOSE\":\"Fermer (service)\"}}", "held");
    PMSDKCache::saveToCacheUsingFilename(fnd::Value::dictionary({{"CLOSE", "Fermer (cache)"}}), "pm_dictionary_fr");
    promo_test::ageCacheFile(PMSDKCache::hashForName("pm_dictionary_fr"), 8 * 86400);
    translator().resetForTesting();
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Fermer (cache)");
    ASSERT_TRUE(runUntil([&] { return service->isHoldingAnAnswer(); }));
    service->releaseHeldAnswers();
    ASSERT_TRUE(runUntil([&] { return updates == 1; }));
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Fermer (service)");
}

TEST_F(PMTranslatorTest, TheArgumentTakesTheFirstPlaceholderLiterally)
{
    testing_support::ScopedEnvironment language("LC_ALL", "en_GB.UTF-8");
    translator().resetForTesting();
    EXPECT_EQ(translator().localizedStringForKey("PROMPT_REVIEW_SAVED_TO_CLIPBOARD", std::string("\"Great\"")),
              "Your review \"Great\" is ready to be pasted inside the App Store input field.");
    translator().setWords({{"T", "a %s %@ %d %@"}});
    EXPECT_EQ(translator().localizedStringForKey("T", std::string("x %n")), "a %s x %n %d %@");
    EXPECT_EQ(translator().localizedStringForKey("T"), "a %s %@ %d %@");
    EXPECT_EQ(translator().localizedStringForKey("NO_SUCH_KEY"), "NO_SUCH_KEY");
    EXPECT_EQ(translator().localizedStringForKey("NO_SUCH_KEY", std::string("x")), "NO_SUCH_KEY");
    // A text the service's table leaves out is the built-in one, not its key.
    EXPECT_EQ(translator().localizedStringForKey("PLEASE_CONNECT_TO_INTERNET"), "Please connect to the internet.");
}

TEST_F(PMTranslatorTest, TheTableIsTheAnswersFirstDictionary)
{
    testing_support::ScopedEnvironment language("LC_ALL", "en_GB.UTF-8");
    struct Case {
        const char* name;
        fnd::Value answer;
        std::map<std::string, std::string> words;
    };
    const std::map<std::string, std::string> before = {{"CLOSE", "Close (before)"}};
    const std::vector<Case> cases = {
        {"empty table", fnd::Value::dictionary({{"dictionary", fnd::Value::dictionary()}}), {}},
        {"a number first",
         fnd::Value::dictionary({{"a", 1}, {"b", fnd::Value::dictionary({{"CLOSE", "X"}, {"n", 2}})}}),
         {{"CLOSE", "X"}}},
        {"no dictionary", fnd::Value::dictionary({{"a", 1}, {"b", "text"}}), before},
    };
    for (const Case& c : cases) {
        translator().setWords(before);
        translator().PMWSresponse(c.answer, std::nullopt);
        EXPECT_EQ(translator().words(), c.words) << c.name;
    }
    // With an empty table every key falls back to the built-in text.
    translator().PMWSresponse(cases[0].answer, std::nullopt);
    EXPECT_EQ(translator().localizedStringForKey("CLOSE"), "Close");
    // A failure leaves the texts.
    translator().setWords(before);
    translator().PMWSresponse({}, fnd::Error::make("d", 1, "failed"));
    EXPECT_EQ(translator().words(), before);
}

}  // namespace
