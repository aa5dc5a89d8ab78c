#include "uikit/HeadlessDriver.h"
#include "uikit/View.h"
#include "uikit/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace {

void expectNear(Point actual, Point expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

}  // namespace

TEST(ViewGeometry, FrameBoundsAndCenterFollowTheLayerModel)
{
    auto v = std::make_shared<View>(Rect(10, 20, 100, 50));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(v->center(), (Point{60, 45}));
    v->setCenter(Point{0, 0});
    EXPECT_EQ(v->frame(), Rect(-50, -25, 100, 50));
    // A transform keeps the centre; the frame is the bounding box.
    v->setTransform(AffineTransform::makeScale(2, 2));
    EXPECT_EQ(v->frame(), Rect(-100, -50, 200, 100));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // Moving the anchor point moves the frame, not the position.
    v->setTransform(AffineTransform());
    v->layer().setAnchorPoint(Point{0, 0});
    EXPECT_EQ(v->center(), (Point{0, 0}));
    EXPECT_EQ(v->frame(), Rect(0, 0, 100, 50));
}

TEST(ViewGeometry, ConvertPointThroughRotatedAndAnchoredViews)
{
    auto root = std::make_shared<View>(Rect(0, 0, 1024, 768));
    auto parent = std::make_shared<View>(Rect(100, 50, 200, 100));
    root->addSubview(parent);

    // Anchored at its top-left corner, placed at (10, 20), turned a quarter
    // clockwise on screen: its x axis points down.
    auto a = std::make_shared<View>(Rect(0, 0, 40, 20));
    a->layer().setAnchorPoint(Point{0, 0});
    a->setCenter(Point{10, 20});
    a->setTransform(AffineTransform::makeRotation(Float(M_PI / 2)));
    parent->addSubview(a);
    // (10, 0) in a -> rotated (0, 10) -> + position (10, 20) -> + parent origin (100, 50).
    expectNear(a->convertPointToView(Point{10, 0}, root.get()), Point{110, 80}, "a to root");
    expectNear(a->convertPointToView(Point{10, 0}, nullptr), Point{110, 80}, "a to window space");
    expectNear(root->convertPointToView(Point{110, 80}, a.get()), Point{10, 0}, "root to a");
    expectNear(a->convertPointFromView(Point{110, 80}, root.get()), Point{10, 0}, "a from root");

    // Centre anchor, bounds origin shifted, scaled twice along x, then turned.
    auto b = std::make_shared<View>(Rect(0, 0, 40, 20));
    b->setBounds(Rect(5, 5, 40, 20));
    b->setCenter(Point{50, 50});
    b->setTransform(AffineTransform::makeScale(2, 1).rotatedBy(Float(M_PI / 2)));
    parent->addSubview(b);
    // (5, 5) is b's top-left: minus the anchor point (25, 15) -> (-20, -10);
    // turned: (10, -20); scaled along x: (20, -20); + (50, 50) -> (70, 30).
    expectNear(b->convertPointToView(Point{5, 5}, parent.get()), Point{70, 30}, "b to parent");
    // Between siblings: through both transforms.
    const Point inA = b->convertPointToView(Point{5, 5}, a.get());
    expectNear(a->convertPointToView(inA, parent.get()), Point{70, 30}, "b to a and back up");

    // Rectangles become bounding boxes.
    const Rect r = a->convertRectToView(Rect(0, 0, 40, 20), parent.get());
    EXPECT_NEAR(r.origin.x, -10, 1e-3);
    EXPECT_NEAR(r.origin.y, 20, 1e-3);
    EXPECT_NEAR(r.size.width, 20, 1e-3);
    EXPECT_NEAR(r.size.height, 40, 1e-3);
}

TEST(ViewGeometry, HitTestingSkipsHiddenTransparentAndNonInteractiveViews)
{
    auto root = std::make_shared<View>(Rect(0, 0, 300, 300));
    auto bottom = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto top = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<View>(Rect(10, 10, 20, 20));
    root->addSubview(bottom);
    root->addSubview(top);
    top->addSubview(child);

    EXPECT_EQ(root->hitTest(Point{15, 15}, nullptr), child.get());
    EXPECT_EQ(root->hitTest(Point{50, 50}, nullptr), top.get());
    EXPECT_EQ(root->hitTest(Point{200, 200}, nullptr), root.get());
    EXPECT_EQ(root->hitTest(Point{400, 10}, nullptr), nullptr);

    struct Case {
        const char* name;
        std::function<void(View&)> apply;
    };
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"alpha 0", [](View& v) { v.setAlpha(0); }},
        {"alpha below 0.01", [](View& v) { v.setAlpha(0.005f); }},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    for (const Case& c : cases) {
        auto t = std::make_shared<View>(Rect(0, 0, 100, 100));
        auto inner = std::make_shared<View>(Rect(10, 10, 20, 20));
        t->addSubview(inner);
        root->addSubview(t);
        c.apply(*t);
        // The view and its subtree are skipped: the touch reaches what is below.
        EXPECT_EQ(root->hitTest(Point{15, 15}, nullptr), child.get()) << c.name;
        t->removeFromSuperview();
    }
    // A subview outside its superview's bounds cannot be hit there.
    auto outside = std::make_shared<View>(Rect(150, 150, 20, 20));
    top->addSubview(outside);
    EXPECT_EQ(root->hitTest(Point{155, 155}, nullptr), root.get());
    // Hit testing goes through transforms.
    auto turned = std::make_shared<View>(Rect(200, 0, 80, 20));
    turned->setTransform(AffineTransform::makeRotation(Float(M_PI / 2)));
    root->addSubview(turned);
    EXPECT_EQ(root->hitTest(Point{240, 40}, nullptr), turned.get());
    EXPECT_EQ(root->hitTest(Point{205, 10}, nullptr), root.get());
}

TEST(ViewGeometry, SubviewOrderTagsAndHierarchy)
{
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    a->setTag(200);
    b->setTag(201);
    c->setTag(33);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewBelow(c, a.get());
    auto order = [&] {
        std::vector<int> tags;
        for (auto& v : root->subviews())
            tags.push_back(v->tag());
        return tags;
    };
    EXPECT_EQ(order(), (std::vector<int>{33, 200, 201}));
    root->insertSubviewAbove(c, b.get());
    EXPECT_EQ(order(), (std::vector<int>{200, 201, 33}));
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(order(), (std::vector<int>{201, 33, 200}));
    root->sendSubviewToBack(a.get());
    EXPECT_EQ(order(), (std::vector<int>{200, 201, 33}));
    root->insertSubview(b, 0);
    EXPECT_EQ(order(), (std::vector<int>{201, 200, 33}));

    auto deep = std::make_shared<View>();
    deep->setTag(1010);
    c->addSubview(deep);
    EXPECT_EQ(root->viewWithTag(1010), deep.get());
    EXPECT_EQ(root->viewWithTag(77), nullptr);
    EXPECT_TRUE(deep->isDescendantOfView(root.get()));

    // Moving a view to another parent takes it out of the first.
    a->addSubview(deep);
    EXPECT_TRUE(c->subviews().empty());
    EXPECT_EQ(deep->superview(), a.get());
    // A view cannot become a subview of its own descendant.
    deep->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    deep->removeFromSuperview();
    EXPECT_EQ(deep->superview(), nullptr);
    EXPECT_TRUE(a->subviews().empty());
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto stretch = std::make_shared<View>(Rect(10, 10, 180, 80));
    stretch->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto pinnedRight = std::make_shared<View>(Rect(150, 10, 40, 20));
    pinnedRight->setAutoresizingMask(FlexibleLeftMargin);
    auto centred = std::make_shared<View>(Rect(50, 0, 100, 10));
    centred->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    auto fixed = std::make_shared<View>(Rect(5, 5, 10, 10));
    for (auto& v : {stretch, pinnedRight, centred, fixed})
        parent->addSubview(v);
    parent->setFrame(Rect(0, 0, 300, 150));
    EXPECT_EQ(stretch->frame(), Rect(10, 10, 280, 130));
    EXPECT_EQ(pinnedRight->frame(), Rect(250, 10, 40, 20));
    EXPECT_EQ(centred->frame(), Rect(100, 0, 100, 10));
    EXPECT_EQ(fixed->frame(), Rect(5, 5, 10, 10));
}

namespace {
class CountingView : public View {
public:
    using View::View;
    int layouts = 0;
    int draws = 0;
    Rect lastDirty;
    void layoutSubviews() override { ++layouts; }
    void drawRect(const Rect& rect) override
    {
        ++draws;
        lastDirty = rect;
    }
};

class WindowWatcher : public View {
public:
    using View::View;
    std::vector<std::string> calls;
    void willMoveToWindow(Window* w) override { calls.push_back(w ? "willMoveToWindow" : "willLeaveWindow"); }
    void didMoveToWindow() override { calls.push_back(window() ? "didMoveToWindow" : "didLeaveWindow"); }
    void didMoveToSuperview() override { calls.push_back("didMoveToSuperview"); }
};
}  // namespace

TEST(ViewGeometry, LayoutAndDisplayRunWhenAskedOnly)
{
    HeadlessDriver driver;
    auto v = std::make_shared<CountingView>(Rect(10, 10, 100, 100));
    driver.window().addSubview(v);
    driver.render();
    EXPECT_EQ(v->layouts, 1);
    EXPECT_EQ(v->draws, 1);
    driver.render();
    EXPECT_EQ(v->layouts, 1) << "nothing asked for layout";
    EXPECT_EQ(v->draws, 1) << "nothing asked for drawing";
    v->setNeedsDisplayInRect(Rect(5, 5, 10, 10));
    driver.render();
    EXPECT_EQ(v->draws, 2);
    EXPECT_EQ(v->lastDirty, Rect(5, 5, 10, 10));
    v->setFrame(Rect(10, 10, 120, 100));
    driver.render();
    EXPECT_EQ(v->layouts, 2) << "a new size lays out again";
    v->setCenter(Point{300, 300});
    driver.render();
    EXPECT_EQ(v->layouts, 2) << "moving does not lay out";
}

TEST(ViewGeometry, WindowMoveCallbacks)
{
    HeadlessDriver driver;
    auto v = std::make_shared<WindowWatcher>(Rect(0, 0, 10, 10));
    auto holder = std::make_shared<View>(Rect(0, 0, 50, 50));
    holder->addSubview(v);
    EXPECT_EQ(v->calls, (std::vector<std::string>{"didMoveToSuperview"}));
    v->calls.clear();
    driver.window().addSubview(holder);
    EXPECT_EQ(v->calls, (std::vector<std::string>{"willMoveToWindow", "didMoveToWindow"}));
    v->calls.clear();
    holder->removeFromSuperview();
    EXPECT_EQ(v->calls, (std::vector<std::string>{"willLeaveWindow", "didLeaveWindow"}));
}

// Owners follow a view's size through the handler: at once, with the old
// size, for frame and bounds changes alike, and only when the size changes.
TEST(ViewGeometry, FrameSizeChangeHandlerHearsSizeChangesWithTheOldSize)
{
    auto v = std::make_shared<View>(Rect(0, 0, 100, 50));
    std::vector<Size> heard;
    v->setFrameSizeChangeHandler([&](Size old) { heard.push_back(old); });
    v->setFrame(Rect(10, 10, 100, 50));  // moved only
    v->setCenter(Point{0, 0});
    EXPECT_TRUE(heard.empty());
    v->setFrame(Rect(0, 0, 200, 50));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (Size{100, 50}));
    EXPECT_EQ(v->bounds().size, (Size{200, 50})) << "the new size is in place when the handler runs";
    v->setBounds(Rect(0, 0, 200, 80));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], (Size{200, 50}));
}
