#include "PostProcess/PostProcess.h"

#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include "foundation/UserDefaults.h"

// What an effect keeps between launches: its parameter values in the user
// defaults, its favourite flag (through the owner), and its hide and order
// settings.

// ---- parameters ------------------------------------------------------------

std::string PostProcess::parameterKey(int n) const
{
    std::string key = get_name() + (n == 1 ? "PostProcessParam_1" : "PostProcessParam_2");
    for (char& ch : key)
        if (ch == ' ')
            ch = '_';
    return key;
}

void PostProcess::loadParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const std::string k1 = parameterKey(1);
    if (!defaults.objectForKey(k1).isNull())
        p1->setValueClamped(defaults.floatForKey(k1));
    PostProcessParameter* p2 = param_2();
    if (!p2)
        return;
    const std::string k2 = parameterKey(2);
    if (!defaults.objectForKey(k2).isNull())
        p2->setValueClamped(defaults.floatForKey(k2));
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
    defaults.synchronize();
}

void PostProcess::resetParametrs()
{
    PostProcessParameter* p1 = param_1();
    if (!p1)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(parameterKey(1));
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
