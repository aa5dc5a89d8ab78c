#include "uikit/TabBarController.h"

#include "uikit/Screen.h"
#include "uikit/Window.h"

#include "foundation/Log.h"

#include <algorithm>

namespace ui {

namespace {
class TabContainerView : public View {
public:
    using View::View;
    void layoutSubviews() override
    {
        if (auto* tbc = dynamic_cast<TabBarController*>(viewDelegate()))
            tbc->layoutContainer();
    }
};
}  // namespace

TabBarController::TabBarController() { tabBar_ = std::make_shared<TabBar>(Rect(0, 0, 320, TabBar::kHeight)); }

TabBarController::~TabBarController() = default;

void TabBarController::loadView()
{
    auto container = std::make_shared<TabContainerView>(Screen::mainScreen().applicationFrame());
    setView(container);
    content_ = std::make_shared<View>(container->bounds());
    content_->setClipsToBounds(true);
    container->addSubview(content_);
    container->addSubview(tabBar_);
    auto weak = weakSelf<TabBarController>();
    tabBar_->setTapHandler([weak](int index) {
        if (auto self = weak.lock())
            self->userTapped(index);
    });
    layoutContainer();
    if (ViewController* vc = selectedViewController()) {
        const ViewRef& v = vc->view();
        v->setFrame(content_->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->addSubview(v);
    }
}

void TabBarController::layoutContainer()
{
    if (!isViewLoaded())
        return;
    const Rect b = view()->bounds();
    tabBar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    content_->setFrame(Rect(0, 0, b.width(), std::max<Float>(0, b.height() - TabBar::kHeight)));
}

bool TabBarController::onScreen() { return isViewLoaded() && view()->window() != nullptr; }

std::vector<std::shared_ptr<ViewController>> TabBarController::childViewControllersForAppearance() const
{
    if (selected_ < 0 || selected_ >= int(controllers_.size()))
        return {};
    return {controllers_[size_t(selected_)]};
}

ViewController* TabBarController::selectedViewController() const
{
    return selected_ >= 0 && selected_ < int(controllers_.size()) ? controllers_[size_t(selected_)].get() : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool /*animated*/)
{
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    ViewController* old = selectedViewController();
    const bool shown = onScreen();
    if (old && shown)
        old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded())
        old->view()->removeFromSuperview();
    if (old && shown)
        old->endAppearanceTransition();
    for (auto& c : controllers_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            c->removeFromParentViewController();
    controllers_ = std::move(controllers);
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (auto& c : controllers_) {
        if (c->parentViewController() != this)
            addChildViewController(c);
        items.push_back(c->tabBarItem().shared_from_this());
    }
    tabBar_->setItems(std::move(items));
    selected_ = -1;
    if (!controllers_.empty())
        show(0);
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(controllers_.size())) {
        fnd::log("setSelectedIndex: no tab " + std::to_string(index));
        return;
    }
    show(index);
}

void TabBarController::setSelectedViewController(const ViewController* controller)
{
    auto it = std::find_if(controllers_.begin(), controllers_.end(), [&](auto& c) { return c.get() == controller; });
    if (it != controllers_.end())
        show(int(it - controllers_.begin()));
}

void TabBarController::show(int index)
{
    if (index == selected_)
        return;
    ViewController* old = selectedViewController();
    ViewController* next = controllers_[size_t(index)].get();
    const bool shown = onScreen();
    if (shown) {
        if (old)
            old->beginAppearanceTransition(false, false);
        next->beginAppearanceTransition(true, false);
    }
    selected_ = index;
    tabBar_->setSelectedIndex(index);
    if (isViewLoaded()) {
        if (old && old->isViewLoaded())
            old->view()->removeFromSuperview();
        const ViewRef& v = next->view();
        v->setFrame(content_->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        content_->addSubview(v);
    }
    if (shown) {
        if (old)
            old->endAppearanceTransition();
        next->endAppearanceTransition();
    }
}

void TabBarController::userTapped(int index)
{
    if (index < 0 || index >= int(controllers_.size()))
        return;
    auto keep = weak_from_this().lock();
    ViewController& vc = *controllers_[size_t(index)];
    auto d = delegate();
    if (d && !d->tabBarControllerShouldSelectViewController(*this, vc))
        return;
    show(index);
    if (d)
        d->tabBarControllerDidSelectViewController(*this, vc);
}

}  // namespace ui
