// What the browser and the preset loader ask about the catalogue, answered
// by the queries the controller owns.

#include "KestrovaViewController/KestrovaViewController.h"

std::vector<std::string> KestrovaViewController::get_categories_names() { return m_queries->get_categories_names(); }

KestrovaViewController::Effects KestrovaViewController::get_filters_for_category(std::string_view category)
{
    return m_queries->get_filters_for_category(category);
}

KestrovaViewController::Effects KestrovaViewController::get_pp_only_favorites(bool favouritesOnly)
{
    return m_queries->get_pp_only_favorites(favouritesOnly);
}

size_t KestrovaViewController::get_num_fav_filters() const { return m_queries ? m_queries->get_num_fav_filters() : 0; }

std::shared_ptr<PostProcess> KestrovaViewController::get_pp_with_name(std::string_view name)
{
    return m_queries ? m_queries->get_pp_with_name(name) : nullptr;
}
