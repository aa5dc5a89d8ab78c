#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/UserDefaults.h"

#include <limits>
#include <string>

SortHidePostProcessSupportManager& SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager()
{
    static SortHidePostProcessSupportManager* shared =
        new SortHidePostProcessSupportManager();  // lives for the process
    return *shared;
}

SortHidePostProcessSupportManager::SortHidePostProcessSupportManager(fnd::UserDefaults* defaults) : m_defaults(defaults)
{
}

fnd::UserDefaults& SortHidePostProcessSupportManager::defaults() const
{
    return m_defaults ? *m_defaults : fnd::UserDefaults::standard();
}

fnd::Value::Dictionary& SortHidePostProcessSupportManager::load(std::optional<fnd::Value::Dictionary>& slot,
                                                                std::string_view key)
{
    if (!slot)
        slot = defaults().dictionaryForKey(key).value_or(fnd::Value::Dictionary{});
    return *slot;
}

const fnd::Value::Dictionary& SortHidePostProcessSupportManager::ppVisibleDictionary()
{
    return load(_ppVisibleDictionary, kSortHidePPSupportManagerVisibleDictionaryKey);
}

const fnd::Value::Dictionary& SortHidePostProcessSupportManager::ppCategoriesWeightDictionary()
{
    return load(_ppCategoriesWeightDictionary, kSortHidePPSupportManagerCategoriesWeightDictionaryKey);
}

const fnd::Value::Dictionary& SortHidePostProcessSupportManager::ppWeightDictionary()
{
    return load(_ppWeightDictionary, kSortHidePPSupportManagerWeightDictionaryKey);
}

bool SortHidePostProcessSupportManager::isHiddenForPPName(std::string_view name)
{
    const auto& dictionary = ppVisibleDictionary();
    auto it = dictionary.find(name);
    return it != dictionary.end() && it->second.isNumber() && it->second.boolValue();
}

unsigned SortHidePostProcessSupportManager::weightOf(const fnd::Value::Dictionary& dictionary, std::string_view name)
{
    auto it = dictionary.find(name);
    if (it == dictionary.end() || !it->second.isNumber())
        return 0;
    // A stored weight comes back from a file; keep it inside unsigned.
    const int64_t weight = it->second.integerValue();
    if (weight <= 0)
        return 0;
    return weight > int64_t(std::numeric_limits<unsigned>::max()) ? std::numeric_limits<unsigned>::max()
                                                                  : unsigned(weight);
}

unsigned SortHidePostProcessSupportManager::weightInCategoryForPPName(std::string_view name)
{
    return weightOf(ppCategoriesWeightDictionary(), name);
}

unsigned SortHidePostProcessSupportManager::weightForPPName(std::string_view name)
{
    return weightOf(ppWeightDictionary(), name);
}

void SortHidePostProcessSupportManager::setHidden(bool hidden, std::string_view name)
{
    load(_ppVisibleDictionary, kSortHidePPSupportManagerVisibleDictionaryKey)[std::string(name)] = fnd::Value(hidden);
    save();
}

void SortHidePostProcessSupportManager::setWeightInCategory(unsigned weight, std::string_view name)
{
    load(_ppCategoriesWeightDictionary, kSortHidePPSupportManagerCategoriesWeightDictionaryKey)[std::string(name)] =
        fnd::Value(weight);
    save();
}

void SortHidePostProcessSupportManager::setWeight(unsigned weight, std::string_view name)
{
    load(_ppWeightDictionary, kSortHidePPSupportManagerWeightDictionaryKey)[std::string(name)] = fnd::Value(weight);
    save();
}

void SortHidePostProcessSupportManager::save()
{
    fnd::UserDefaults& d = defaults();
    if (_ppVisibleDictionary)
        d.setObject(fnd::Value(*_ppVisibleDictionary), kSortHidePPSupportManagerVisibleDictionaryKey);
    if (_ppCategoriesWeightDictionary)
        d.setObject(fnd::Value(*_ppCategoriesWeightDictionary), kSortHidePPSupportManagerCategoriesWeightDictionaryKey);
    if (_ppWeightDictionary)
        d.setObject(fnd::Value(*_ppWeightDictionary), kSortHidePPSupportManagerWeightDictionaryKey);
    d.synchronize();
}

void SortHidePostProcessSupportManager::resetToDefaults()
{
    _ppVisibleDictionary.reset();
    _ppCategoriesWeightDictionary.reset();
    _ppWeightDictionary.reset();
    fnd::UserDefaults& d = defaults();
    d.removeObjectForKey(kSortHidePPSupportManagerVisibleDictionaryKey);
    d.removeObjectForKey(kSortHidePPSupportManagerCategoriesWeightDictionaryKey);
    d.removeObjectForKey(kSortHidePPSupportManagerWeightDictionaryKey);
    d.synchronize();
}
