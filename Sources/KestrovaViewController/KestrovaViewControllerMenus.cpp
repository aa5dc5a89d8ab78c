// The menus the main screen drops over itself (Tools, Open and the presets
// sheet): each stands alone over a layer that closes it on a tap outside or
// on Escape, so that neither reaches the screen beneath.

#include "KestrovaViewController/KestrovaViewController.h"
#include "KestrovaViewController/MenuDismissLayer.h"

void KestrovaViewController::coverOutsideMenu(std::shared_ptr<MenuDismissLayer>& layer, ui::View& menu,
                                              void (KestrovaViewController::*close)())
{
    const std::pair<std::shared_ptr<MenuDismissLayer>*, void (KestrovaViewController::*)()> menus[] = {
        {&m_toolsMenuCover, &KestrovaViewController::closeToolsPicker},
        {&m_importMenuCover, &KestrovaViewController::hideImportActionSheet},
        {&m_presetsMenuCover, &KestrovaViewController::hidePresetActionSheet},
    };
    for (const auto& [other, closeOther] : menus)
        if (other != &layer && isMenuCovering(*other))
            (this->*closeOther)();
    if (!layer)
        layer =
            std::make_shared<MenuDismissLayer>(view()->bounds(), [weak = weakSelf<KestrovaViewController>(), close] {
                if (auto c = weak.lock())
                    ((*c).*close)();
            });
    layer->showBeneath(menu, *view());
}

void KestrovaViewController::uncoverMenu(const std::shared_ptr<MenuDismissLayer>& layer, double fadeSeconds)
{
    if (layer)
        layer->withdraw(fadeSeconds);
}

bool KestrovaViewController::isMenuCovering(const std::shared_ptr<MenuDismissLayer>& layer)
{
    return layer && layer->isCovering();
}
