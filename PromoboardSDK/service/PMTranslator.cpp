#include "PromoboardSDK/service/PMTranslator.h"

#include "PromoboardSDK/service/PMSDKCache.h"

#include "foundation/Bundle.h"
#include "foundation/Locale.h"
#include "foundation/NotificationCenter.h"

namespace {

std::string preferredLanguage() { return fnd::Locale::preferredLanguages().front(); }

std::string cacheName() { return std::string(PMTranslator::kCacheNamePrefix) + preferredLanguage(); }

// A table's texts; entries that are not texts are dropped.
std::map<std::string, std::string> textsOf(const fnd::Value::Dictionary& table)
{
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : table) {
        if (value.isString())
            texts.emplace(key, value.string());
    }
    return texts;
}

fnd::Value valueOf(const std::map<std::string, std::string>& texts)
{
    fnd::Value::Dictionary table;
    for (const auto& [key, text] : texts)
        table.emplace(key, text);
    return fnd::Value(std::move(table));
}

// One built-in text in a language: English for any but French and Spanish.
const char* inLanguage(const PMTranslator::BuiltInText& text, std::string_view language)
{
    return language == "fr" ? text.french : language == "es" ? text.spanish : text.english;
}

}  // namespace

std::map<std::string, std::string> PMTranslator::builtInTable(std::string_view language)
{
    std::map<std::string, std::string> table;
    for (const BuiltInText& text : builtInTexts())
        table.emplace(text.key, inLanguage(text, language));
    return table;
}

std::optional<std::string> PMTranslator::builtInText(std::string_view key, std::string_view language)
{
    for (const BuiltInText& text : builtInTexts()) {
        if (key == text.key)
            return inLanguage(text, language);
    }
    return std::nullopt;
}

PMTranslator& PMTranslator::sharedInstance()
{
    // Never freed: an answer may arrive on a request thread at any time.
    static auto* instance = [] {
        auto* translator = new std::shared_ptr<PMTranslator>(new PMTranslator());
        (*translator)->load();
        return translator;
    }();
    return **instance;
}

void PMTranslator::resetForTesting() { load(); }

void PMTranslator::load()
{
    const std::string name = cacheName();
    const fnd::Value cached = PMSDKCache::getObjectFromCacheWithFilename(name, PMSDKCache::Type::Dictionary);
    if (cached.isDictionary()) {
        setWords(textsOf(cached.dictionaryValue()));
        if (PMSDKCache::itemIsInCache(name, kCacheMaxAge))
            return;
    } else {
        setWords(builtInTable(preferredLanguage()));
    }
    downloadLocaleDictionary();
}

std::map<std::string, std::string> PMTranslator::words() const
{
    std::lock_guard lock(lock_);
    return words_;
}

void PMTranslator::setWords(std::map<std::string, std::string> words)
{
    std::lock_guard lock(lock_);
    words_ = std::move(words);
}

std::string PMTranslator::localizedStringForKey(std::string_view key, const std::optional<std::string>& value) const
{
    std::string text;
    {
        std::lock_guard lock(lock_);
        const auto found = words_.find(std::string(key));
        if (found != words_.end())
            text = found->second;
    }
    // The service's table may leave out a text the client shows (an offline
    // alert most of all): the built-in one stands in before the bundle's.
    if (text.empty())
        text = builtInText(key, preferredLanguage()).value_or(fnd::Bundle::main().localizedStringForKey(key, ""));
    if (value) {
        if (const size_t at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, *value);
    }
    return text;
}

void PMTranslator::downloadLocaleDictionary()
{
    // The translator lives for the process; the layer holds it without owning it.
    std::shared_ptr<PMWSResponder> self(std::shared_ptr<PMWSResponder>{}, this);
    PMSDKWebService::getJSONresponseFromService(
        kDictionaryService, fnd::Value::dictionary({{"lang", preferredLanguage()}, {"sets", std::string(kSets)}}),
        "POST", true, self);
}

void PMTranslator::PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error)
{
    if (error || !result.isDictionary())
        return;
    // The table is the answer's first dictionary; an answer without one
    // leaves the current texts.
    for (const auto& [_, value] : result.dictionaryValue()) {
        if (!value.isDictionary())
            continue;
        auto texts = textsOf(value.dictionaryValue());
        PMSDKCache::saveToCacheUsingFilename(valueOf(texts), cacheName());
        setWords(std::move(texts));
        fnd::NotificationCenter::defaultCenter().postOnMainThread(
            fnd::Notification(std::string(kDictionaryUpdatedNotification)), true);
        return;
    }
}
