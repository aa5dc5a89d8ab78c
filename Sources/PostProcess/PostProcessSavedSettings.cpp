#include "PostProcess/PostProcess.h"

#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/Log.h"
#include "foundation/StringFormat.h"
#include "foundation/UserDefaults.h"

#include <optional>

// What an effect keeps between launches: its parameter values in the user
// defaults, its favourite flag (through the owner), and its hide and order
// settings.

// ---- parameters ------------------------------------------------------------

namespace {

std::string withUnderscores(std::string key)
{
    for (char& ch : key)
        if (ch == ' ')
            ch = '_';
    return key;
}

std::optional<float> savedValue(fnd::UserDefaults& defaults, const std::string& key)
{
    if (defaults.objectForKey(key).isNull())
        return std::nullopt;
    return defaults.floatForKey(key);
}

}  // namespace

std::string PostProcess::parameterKey(int n) const
{
    return withUnderscores(get_name() + (n == 1 ? "PostProcessParam_1" : "PostProcessParam_2"));
}

std::string PostProcess::parameterVersionKey() const { return withUnderscores(get_name() + "PostProcessParamVersion"); }

void PostProcess::loadParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    std::optional<float> v1 = savedValue(defaults, parameterKey(1));
    PostProcessParameter* p2 = param_2();
    std::optional<float> v2 = p2 ? savedValue(defaults, parameterKey(2)) : std::nullopt;
    if (!v1 && !v2)
        return;
    // Values saved before the format had a version carry none: version 0.
    const std::string versionKey = parameterVersionKey();
    const int version = defaults.objectForKey(versionKey).isNull() ? 0 : int(defaults.integerForKey(versionKey));
    if (version < kPostProcessSavedParametersVersion)
        migrateSavedParameters(version, v1, v2);
    else if (version > kPostProcessSavedParametersVersion)
        fnd::log(fnd::format("%@: parameters saved in format %d, newer than %d; read as they are", get_name(), version,
                             kPostProcessSavedParametersVersion));
    if (v1)
        p1->setValueClamped(*v1);
    if (p2 && v2)
        p2->setValueClamped(*v2);
}

void PostProcess::saveParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setFloat(p1->value(), parameterKey(1));
    if (PostProcessParameter* p2 = param_2())
        defaults.setFloat(p2->value(), parameterKey(2));
    defaults.setInteger(kPostProcessSavedParametersVersion, parameterVersionKey());
    defaults.synchronize();
}

void PostProcess::resetParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(parameterKey(1));
    defaults.removeObjectForKey(parameterVersionKey());
    p1->setValue(p1->default_value());
    if (PostProcessParameter* p2 = param_2()) {
        defaults.removeObjectForKey(parameterKey(2));
        p2->setValue(p2->default_value());
    }
}

void PostProcess::on_preview_entered()
{
    if (m_parametrs_is_loaded)
        return;
    m_parametrs_is_loaded = true;
    loadParametrs();
}

// ---- favourite, hide and order ---------------------------------------------------

std::string PostProcess::favoriteKey() const { return withUnderscores(get_name() + "_fav"); }

void PostProcess::on_add_to_fav()
{
    m_favorite = !m_favorite;
    if (m_owner)
        m_owner->save_favorite(this);
}

bool PostProcess::isHidden() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().isHiddenForPPName(get_name());
}

void PostProcess::setHidden(bool hidden)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setHidden(hidden, get_name());
}

unsigned PostProcess::weightInCategory() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().weightInCategoryForPPName(
        get_name());
}

void PostProcess::setWeightInCategory(unsigned weight)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setWeightInCategory(weight,
                                                                                                     get_name());
}

unsigned PostProcess::weight() const
{
    return SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().weightForPPName(get_name());
}

void PostProcess::setWeight(unsigned weight)
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().setWeight(weight, get_name());
}
