#include "KestrovaViewController/EffectFavourites.h"

#include "uikit/Button.h"

#include "foundation/UserDefaults.h"
#include "graphics/Image.h"

void EffectFavourites::save_favorite(PostProcess* effect)
{
    if (!effect)
        return;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(effect->favorite(), effect->favoriteKey());
    defaults.synchronize();
}

void EffectFavourites::save_favorites()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (const auto& effect : m_pp)
        defaults.setBool(effect->favorite(), effect->favoriteKey());
    defaults.synchronize();
}

void EffectFavourites::load_favorites()
{
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    for (const auto& effect : m_pp)
        effect->set_fav(defaults.boolForKey(effect->favoriteKey()));
}

void EffectFavourites::resetFavorits()
{
    for (const auto& effect : m_pp)
        effect->set_fav(false);
    save_favorites();
}

void EffectFavourites::resetParametrs()
{
    for (const auto& effect : m_pp)
        effect->resetParametrs();
}

void EffectFavourites::do_tmp_process()
{
    for (const auto& effect : m_pp)
        effect->tmp_process();
}

void EffectFavourites::on_btn_add_to_fav(PostProcess* selected, ui::Button& m_btn_add_to_fav)
{
    if (!selected)
        return;
    selected->on_add_to_fav();
    update_btn_fav(selected, m_btn_add_to_fav);
}

void EffectFavourites::update_btn_fav(const PostProcess* selected, ui::Button& m_btn_add_to_fav)
{
    const bool on = selected && selected->favorite();
    m_btn_add_to_fav.setImage(gfx::Image::named(on ? kFavouriteOnImageName : kFavouriteOffImageName),
                              ui::ControlStateNormal);
}
