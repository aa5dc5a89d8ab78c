// The share manager's presenter: the top of the modal chain, the window it
// starts from, and what happens without one.

#include "ShareScreenTest.h"

#include "support/LogCapture.h"

#include "uikit/NavigationController.h"

namespace {

using share_test::ShareScreenTest;

class PresenterTest : public ShareScreenTest {};

TEST_F(PresenterTest, PresentsOverTheTopOfTheChainAndDismissesThroughIt)
{
    auto a = std::make_shared<ui::ViewController>();
    auto b = std::make_shared<ui::ViewController>();
    root->presentModalViewController(a, false);
    a->presentModalViewController(b, false);
    settle();
    EXPECT_EQ(manager->modalViewControllerPresenter(), b);

    auto shown = std::make_shared<ui::ViewController>();
    manager->presentModalViewController(shown, false);
    settle();
    EXPECT_EQ(b->modalViewController(), shown);
    EXPECT_EQ(manager->savedModalViewControllerPresenter(), b);
    EXPECT_EQ(manager->modalViewControllerPresenter(), shown);

    manager->dismissModalViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(b->modalViewController());
    EXPECT_EQ(a->modalViewController(), b) << "only what b presented goes";
}

TEST_F(PresenterTest, WithoutAKeyWindowTheFirstWindowPresents)
{
    ui::Window* first = manager->applicationWindow();
    ASSERT_EQ(first, &driver.window());
    ui::Application::sharedApplication().setKeyWindow(nullptr);
    EXPECT_EQ(manager->applicationWindow(), first);
    EXPECT_EQ(manager->modalViewControllerPresenter(), root);
    auto shown = std::make_shared<ui::ViewController>();
    manager->presentModalViewController(shown, false);
    settle();
    EXPECT_EQ(root->modalViewController(), shown);
}

TEST_F(PresenterTest, AWindowWithoutARootPresentsNothingAndSaysWhy)
{
    driver.window().setRootViewController(nullptr);
    testing_support::LogCapture log;
    auto shown = std::make_shared<ui::ViewController>();
    manager->presentModalViewController(shown, false);
    settle();
    EXPECT_TRUE(log.contains("Cannot present modal view controller with nil modal view controller presenter"));
    EXPECT_FALSE(shown->presentingViewController());
    manager->dismissModalViewControllerAnimated(false);  // nothing to dismiss, nothing breaks
}

TEST_F(PresenterTest, TheNavigationVariantWrapsTheController)
{
    auto shown = std::make_shared<ui::ViewController>();
    manager->presentModalViewControllerWithNavigationController(shown, false);
    settle();
    auto* navigation = dynamic_cast<ui::NavigationController*>(root->modalViewController().get());
    ASSERT_TRUE(navigation);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().front(), shown);
    manager->dismissModalViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(root->modalViewController());
}

}  // namespace
