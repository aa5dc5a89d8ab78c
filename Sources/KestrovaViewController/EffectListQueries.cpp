#include "KestrovaViewController/EffectListQueries.h"

#include "foundation/StringUtils.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

bool isListed(const PostProcess& effect)
{
    return !effect.isHidden() && effect.get_categorie() != kHiddenEffectCategory;
}

}  // namespace

bool EffectListQueries::indexCompare(const std::shared_ptr<PostProcess>& a, const std::shared_ptr<PostProcess>& b)
{
    return a->get_index() < b->get_index();
}

bool EffectListQueries::weightCompare(const std::shared_ptr<PostProcess>& a, const std::shared_ptr<PostProcess>& b)
{
    return std::pair(a->weight(), a->get_index()) < std::pair(b->weight(), b->get_index());
}

bool EffectListQueries::categoriesWeightCompare(const std::shared_ptr<PostProcess>& a,
                                                const std::shared_ptr<PostProcess>& b)
{
    return std::pair(a->weightInCategory(), a->get_index()) < std::pair(b->weightInCategory(), b->get_index());
}

EffectListQueries::Effects EffectListQueries::get_pp_only_favorites(bool favouritesOnly) const
{
    Effects taken;
    for (const auto& effect : m_pp)
        if ((effect->favorite() || !favouritesOnly) && isListed(*effect))
            taken.push_back(effect);
    std::sort(taken.begin(), taken.end(), favouritesOnly ? weightCompare : indexCompare);
    return taken;
}

std::shared_ptr<PostProcess> EffectListQueries::get_pp_with_name(std::string_view name) const
{
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1);
    for (const auto& effect : m_pp)
        if (effect->get_name() == name)
            return effect;
    return nullptr;
}

size_t EffectListQueries::get_num_fav_filters() const
{
    return size_t(std::count_if(m_pp.begin(), m_pp.end(), [](const auto& effect) { return effect->favorite(); }));
}

std::vector<std::string> EffectListQueries::get_categories_names() const
{
    std::set<std::string> names;
    for (const auto& effect : m_pp)
        names.insert(effect->get_categorie());
    names.erase(std::string(kHiddenEffectCategory));
    std::vector<std::string> sorted(names.begin(), names.end());
    // Names the localized order calls equal ("Art", "art") keep the order of
    // their text, so the list does not depend on the sort's whims.
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        const int order = fnd::localizedCaseInsensitiveCompare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return sorted;
}

EffectListQueries::Effects EffectListQueries::get_filters_for_category(std::string_view category) const
{
    Effects taken;
    for (const auto& effect : m_pp)
        if (effect->get_categorie() == category && isListed(*effect))
            taken.push_back(effect);
    std::sort(taken.begin(), taken.end(), categoriesWeightCompare);
    return taken;
}
