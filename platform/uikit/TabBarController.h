#pragma once

#include "uikit/TabBar.h"
#include "uikit/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController& /*tbc*/, ViewController& /*vc*/)
    {
        return true;
    }
    // The user chose a tab (not sent for a selection made in code).
    virtual void tabBarControllerDidSelectViewController(TabBarController& /*tbc*/, ViewController& /*vc*/) {}
};

// Shows one of its controllers above a tab bar; a tap on a tab (or
// setSelectedIndex) switches, with the appear and disappear calls.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // NSNotFound (-1 here) when there are no controllers.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    void setSelectedViewController(const ViewController* controller);
    TabBar* tabBar() const { return tabBar_.get(); }

    void loadView() override;
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    void layoutContainer();

private:
    void show(int index);
    void userTapped(int index);
    bool onScreen();

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    std::shared_ptr<TabBar> tabBar_;
    ViewRef content_;
    int selected_ = -1;
};

}  // namespace ui
