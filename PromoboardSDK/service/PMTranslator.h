#pragma once

#include "PromoboardSDK/service/PMSDKWebService.h"

#include "foundation/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every text the promotion client shows, for the user's first preferred
// language. The service's table (service 200) is cached for a week as
// "pm_dictionary_<lang>"; until it arrives the built-in English, French or
// Spanish texts serve. Each new table is announced as
// "PMSDKdictionaryUpdated" on the main thread, so open views can refresh.
//
// The service's texts are data, never a format: a text's first "%@" is
// replaced by the argument as it stands, and no text reaches a formatting
// function.
class PMTranslator final : public PMWSResponder {
public:
    static constexpr std::string_view kDictionaryUpdatedNotification = "PMSDKdictionaryUpdated";
    static constexpr std::string_view kCacheNamePrefix = "pm_dictionary_";
    static constexpr double kCacheMaxAge = 604800;
    static constexpr std::string_view kSets = "COMMON,SDK,SDK_IOS";
    static constexpr int kDictionaryService = 200;

    struct BuiltInText {
        const char* key;
        const char* english;
        const char* french;
        const char* spanish;
    };
    static const std::vector<BuiltInText>& builtInTexts();
    // One built-in text in a language (English for any other); none for a
    // key the client does not carry.
    static std::optional<std::string> builtInText(std::string_view key, std::string_view language);
    // The built-in table of a language ("fr", "es", else English).
    static std::map<std::string, std::string> builtInTable(std::string_view language);

    // Made on first use: the cached table, else the built-in one, and a
    // download unless the cache is younger than a week.
    static PMTranslator& sharedInstance();

    std::map<std::string, std::string> words() const;
    void setWords(std::map<std::string, std::string> words);

    // The text of `key` (the application's own, the key itself, when the
    // table has none), with its first "%@" replaced by `value` when given.
    std::string localizedStringForKey(std::string_view key, const std::optional<std::string>& value = {}) const;

    void downloadLocaleDictionary();
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override;

    // Loads again as on first use, for the current language and cache (tests).
    void resetForTesting();

private:
    PMTranslator() = default;
    void load();

    mutable std::mutex lock_;
    std::map<std::string, std::string> words_;
};
