#include "uikit/ViewController.h"
#include "uikit/Application.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Label.h"
#include "uikit/Nib.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Logged : public ViewController {
public:
    Logged(std::string name, std::vector<std::string>* log, std::string nib = {})
        : ViewController(std::move(nib)), name_(std::move(name)), log_(log)
    {
    }
    void viewDidLoad() override { log_->push_back(name_ + " viewDidLoad"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + " viewWillAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " viewDidAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " viewWillDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " viewDidDisappear"); }
    void didReceiveMemoryWarning() override { log_->push_back(name_ + " didReceiveMemoryWarning"); }

    std::shared_ptr<Label> titleLabel;  // an outlet set by the interface builder

private:
    std::string name_;
    std::vector<std::string>* log_;
};

}  // namespace

TEST(ViewController, TheViewLoadsOnFirstAccessFromItsInterfaceBuilder)
{
    std::vector<std::string> log;
    Nib::registerBuilder("TestPanel", [&](Responder* owner) -> std::vector<std::shared_ptr<Responder>> {
        log.push_back("builder");
        auto* vc = dynamic_cast<Logged*>(owner);
        auto root = std::make_shared<View>(Rect(0, 0, 300, 200));
        vc->titleLabel = std::make_shared<Label>(Rect(10, 10, 200, 20));
        vc->titleLabel->setText("Panel");
        root->addSubview(vc->titleLabel);
        vc->setView(root);
        return {root};
    });
    auto vc = std::make_shared<Logged>("panel", &log, "TestPanel");
    EXPECT_FALSE(vc->isViewLoaded());
    EXPECT_TRUE(log.empty());
    const ViewRef& v = vc->view();
    EXPECT_EQ(log, (std::vector<std::string>{"builder", "panel viewDidLoad"}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 300, 200));
    EXPECT_EQ(vc->titleLabel->text(), "Panel");
    EXPECT_EQ(v->nextResponder(), vc.get());
    vc->view();
    EXPECT_EQ(log.size(), 2u) << "loaded once";
    Nib::unregisterBuilder("TestPanel");

    // A missing interface file gives a plain view, not a crash.
    auto missing = std::make_shared<Logged>("missing", &log, "NoSuchFile");
    EXPECT_EQ(missing->view()->bounds(), Rect(0, 0, 1024, 768));
}

TEST(ViewController, ModalPresentAndDismissCallTheCallbacksInOrder)
{
    HeadlessDriver driver;
    std::vector<std::string> log;
    auto main = std::make_shared<Logged>("main", &log);
    driver.setRootViewController(main);
    EXPECT_EQ(log, (std::vector<std::string>{"main viewDidLoad", "main viewWillAppear", "main viewDidAppear"}));

    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        log.clear();
        auto chooser = std::make_shared<Logged>("chooser", &log);
        bool presentedDone = false;
        main->presentViewController(chooser, animated, [&] { presentedDone = true; });
        EXPECT_EQ(main->modalViewController(), chooser);
        EXPECT_EQ(chooser->presentingViewController(), main.get());
        if (animated) {
            EXPECT_FALSE(presentedDone);
            EXPECT_TRUE(Application::sharedApplication().isIgnoringInteractionEvents());
            driver.advance(ViewController::kModalTransitionDuration);
        }
        EXPECT_TRUE(presentedDone);
        EXPECT_FALSE(Application::sharedApplication().isIgnoringInteractionEvents());
        EXPECT_EQ(log,
                  (std::vector<std::string>{"chooser viewDidLoad", "main viewWillDisappear", "chooser viewWillAppear",
                                            "chooser viewDidAppear", "main viewDidDisappear"}));
        EXPECT_EQ(chooser->view()->window(), &driver.window());
        EXPECT_EQ(main->view()->superview(), nullptr) << "the covered view leaves the screen";

        log.clear();
        chooser->dismissModalViewControllerAnimated(animated);  // from the presented one: goes to its presenter
        if (animated)
            driver.advance(ViewController::kModalTransitionDuration);
        EXPECT_EQ(log,
                  (std::vector<std::string>{"chooser viewWillDisappear", "main viewWillAppear", "main viewDidAppear",
                                            "chooser viewDidDisappear"}));
        EXPECT_EQ(main->modalViewController(), nullptr);
        EXPECT_EQ(chooser->presentingViewController(), nullptr);
        EXPECT_EQ(chooser->view()->superview(), nullptr);
        EXPECT_EQ(main->view()->superview(), &driver.window());
    }
}

TEST(ViewController, CrossDissolveInTheCurrentContextAndNestedDismissal)
{
    HeadlessDriver driver;
    std::vector<std::string> log;
    auto main = std::make_shared<Logged>("main", &log);
    driver.setRootViewController(main);
    auto share = std::make_shared<Logged>("share", &log);
    share->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    share->setModalPresentationStyle(ModalPresentationStyle::CurrentContext);
    main->presentModalViewController(share, true);
    EXPECT_EQ(share->view()->layer().presentation().opacity, 0) << "fades in";
    driver.advance(ViewController::kModalTransitionDuration / 2);
    EXPECT_GT(share->view()->layer().presentation().opacity, 0);
    driver.advance(ViewController::kModalTransitionDuration / 2);
    EXPECT_EQ(share->view()->alpha(), 1);

    // A controller presented from the presented one goes too when the first is dismissed.
    auto picker = std::make_shared<Logged>("picker", &log);
    share->presentModalViewController(picker, false);
    log.clear();
    main->dismissModalViewControllerAnimated(false);
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(share->view()->superview(), nullptr);
    EXPECT_EQ(main->view()->superview(), &driver.window());
    EXPECT_EQ(share->modalViewController(), nullptr);
    EXPECT_NE(std::find(log.begin(), log.end(), "picker viewDidDisappear"), log.end());

    // Presenting twice at once is refused.
    auto a = std::make_shared<Logged>("a", &log), b = std::make_shared<Logged>("b", &log);
    main->presentModalViewController(a, false);
    main->presentModalViewController(b, false);
    EXPECT_EQ(main->modalViewController(), a);
    EXPECT_FALSE(b->isViewLoaded());
}

TEST(ViewController, MemoryWarningsReachLiveControllers)
{
    std::vector<std::string> log;
    auto a = std::make_shared<Logged>("a", &log);
    {
        auto b = std::make_shared<Logged>("b", &log);
        Application::sharedApplication().receiveMemoryWarning();
    }
    Application::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a didReceiveMemoryWarning", "b didReceiveMemoryWarning",
                                        "a didReceiveMemoryWarning"}));
    EXPECT_TRUE(a->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(a->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
}

TEST(ViewController, AFormSheetLeavesThePresenterOnScreen)
{
    HeadlessDriver driver;
    std::vector<std::string> log;
    auto main = std::make_shared<Logged>("main", &log);
    driver.setRootViewController(main);
    auto sheet = std::make_shared<Logged>("sheet", &log);
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    log.clear();
    const size_t before = driver.window().subviews().size();
    main->presentModalViewController(sheet, true);
    // Covering from below: it starts off the screen and slides up.
    EXPECT_GE(sheet->view()->layer().presentation().position.y, 768);
    driver.advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(sheet->view()->frame(), Rect(242, 74, 540, 620)) << "centred";
    EXPECT_EQ(log, (std::vector<std::string>{"sheet viewDidLoad", "sheet viewWillAppear", "sheet viewDidAppear"}));
    EXPECT_EQ(main->view()->superview(), &driver.window());
    EXPECT_EQ(driver.window().subviews().size(), before + 2) << "the dimming view and the sheet";
    main->dismissModalViewControllerAnimated(true);
    driver.advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(driver.window().subviews().size(), before);
    EXPECT_EQ(log.back(), "sheet viewDidDisappear");
}

TEST(ViewController, OverTheCurrentContextThePresenterStaysOnScreenBehind)
{
    HeadlessDriver driver;
    std::vector<std::string> log;
    auto main = std::make_shared<Logged>("main", &log);
    driver.setRootViewController(main);
    auto chooser = std::make_shared<Logged>("chooser", &log);
    chooser->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    chooser->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    log.clear();
    main->presentModalViewController(chooser, true);
    driver.advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(log, (std::vector<std::string>{"chooser viewDidLoad", "chooser viewWillAppear", "chooser viewDidAppear"}))
        << "the presenter does not disappear";
    EXPECT_EQ(main->view()->superview(), &driver.window());
    EXPECT_EQ(chooser->view()->superview(), &driver.window());
    EXPECT_EQ(chooser->view()->frame(), main->view()->frame()) << "in the presenter's place";
    const auto& shown = driver.window().subviews();
    EXPECT_GT(std::find(shown.begin(), shown.end(), chooser->view()) - shown.begin(),
              std::find(shown.begin(), shown.end(), main->view()) - shown.begin())
        << "above the presenter";

    log.clear();
    main->dismissModalViewControllerAnimated(true);
    driver.advance(ViewController::kModalTransitionDuration);
    EXPECT_EQ(log, (std::vector<std::string>{"chooser viewWillDisappear", "chooser viewDidDisappear"}));
    EXPECT_EQ(chooser->view()->superview(), nullptr);
    EXPECT_EQ(main->view()->superview(), &driver.window());
}
