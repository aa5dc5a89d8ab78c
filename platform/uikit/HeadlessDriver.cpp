#include "uikit/HeadlessDriver.h"

#include "uikit/AlertView.h"
#include "uikit/Animator.h"
#include "uikit/Application.h"
#include "uikit/Button.h"
#include "uikit/DesktopWheel.h"
#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/Label.h"
#include "uikit/Screen.h"
#include "uikit/ScrollView.h"
#include "uikit/ViewController.h"

#include "foundation/RunLoop.h"
#include "foundation/WeakSelf.h"

#include "graphics/ImageCodec.h"

#include <cstdio>
#include <fstream>

namespace ui {

HeadlessDriver::HeadlessDriver() : clock_(std::make_shared<fnd::ManualClock>(1000.0))
{
    previousClock_ = fnd::RunLoop::main().clock();
    fnd::RunLoop::main().setClock(clock_);
}

HeadlessDriver::~HeadlessDriver()
{
    Application::sharedApplication().reset();
    Animator::instance().reset();
    Keyboard::shared().reset();
    // A test that tried a phone's branches leaves the next one on the pad.
    Device::currentDevice().setUserInterfaceIdiomForTesting(UserInterfaceIdiom::Pad);
    window_.reset();
    // Let the last animation ends and posted calls run while the clock is ours.
    runUntilIdle(100);
    fnd::RunLoop::main().setClock(previousClock_);
}

Window& HeadlessDriver::window()
{
    if (!window_) {
        window_ = std::make_shared<Window>(Screen::mainScreen().bounds());
        window_->makeKeyAndVisible();
    }
    return *window_;
}

void HeadlessDriver::setRootViewController(std::shared_ptr<ViewController> controller)
{
    window().setRootViewController(std::move(controller));
}

namespace {
View* findIn(View& root, const std::function<bool(const View&)>& match)
{
    // Front-most first: later subviews are above earlier ones.
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (View* v = findIn(**it, match))
            return v;
    return match(root) ? &root : nullptr;
}
}  // namespace

View* HeadlessDriver::find(const std::function<bool(const View&)>& match) const
{
    auto windows = Application::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (View* v = findIn(**it, match))
            return v;
    if (window_)
        return findIn(*window_, match);
    return nullptr;
}

std::vector<View*> HeadlessDriver::findAll(const std::function<bool(const View&)>& match) const
{
    std::vector<View*> out;
    std::function<void(View&)> walk = [&](View& v) {
        const auto& subs = v.subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            walk(**it);
        if (match(v))
            out.push_back(&v);
    };
    auto windows = Application::sharedApplication().windows();
    if (windows.empty() && window_)
        windows.push_back(window_);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        walk(**it);
    return out;
}

View* HeadlessDriver::findByAccessibilityLabel(const std::string& label) const
{
    return find([&](const View& v) { return v.accessibilityLabel() == label && isVisible(v); });
}

View* HeadlessDriver::findByTitle(const std::string& title) const
{
    return find([&](const View& v) {
        if (!isVisible(v))
            return false;
        if (auto* b = dynamic_cast<const Button*>(&v))
            return b->currentTitle() == title;
        if (auto* l = dynamic_cast<const Label*>(&v))
            return l->text() == title && !dynamic_cast<const Button*>(l->superview());
        return false;
    });
}

View* HeadlessDriver::findByTag(int tag) const
{
    return find([&](const View& v) { return v.tag() == tag; });
}

bool HeadlessDriver::isVisible(const View& view)
{
    for (const View* v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0)
            return false;
    return true;
}

Point HeadlessDriver::centerOf(const View& view) const
{
    if (Window* w = view.window())
        w->layoutIfNeeded();
    const Rect b = view.bounds();
    return view.convertPointToView(Point{b.midX(), b.midY()}, nullptr);
}

// ---- fingers

namespace {
Window& keyWindowOr(HeadlessDriver& d)
{
    if (Window* w = Application::sharedApplication().keyWindow())
        return *w;
    return d.window();
}
}  // namespace

void HeadlessDriver::touchDown(Point p, int64_t finger)
{
    keyWindowOr(*this).sendTouches({{finger, TouchPhase::Began, p}});
}

void HeadlessDriver::touchMove(Point p, int64_t finger)
{
    keyWindowOr(*this).sendTouches({{finger, TouchPhase::Moved, p}});
}

void HeadlessDriver::touchUp(Point p, int64_t finger)
{
    keyWindowOr(*this).sendTouches({{finger, TouchPhase::Ended, p}});
}

void HeadlessDriver::touchCancel(int64_t finger)
{
    keyWindowOr(*this).sendTouches({{finger, TouchPhase::Cancelled, Point{}}});
}

void HeadlessDriver::tap(Point p)
{
    touchDown(p);
    touchUp(p);
}

bool HeadlessDriver::tap(const View* view)
{
    if (!view)
        return false;
    // A tap aimed at a view is a deliberate click: aimed at another view than
    // the one just before, it comes once the window's multi-click interval
    // has passed (a person takes that long to aim anew), so it is never taken
    // for the rest of a double click on a screen that changed meanwhile
    // (Window::sendTouches). Taps at a point keep the clock as it is.
    // Held: what runs while the clock moves may let the view go.
    const std::shared_ptr<View> aimed = fnd::weakOf(const_cast<View*>(view)).lock();
    if (lastAimedTap_) {
        const double since = now() - lastAimedTap_->time;
        if (aimed && since >= 0 && since <= Window::kMultiTapInterval && lastAimedTap_->view.lock() != aimed)
            advance(Window::kMultiTapInterval - since + 0.01);
    }
    tap(centerOf(*view));
    lastAimedTap_ = AimedTap{now(), aimed};
    return true;
}

bool HeadlessDriver::tapTitle(const std::string& title) { return tap(findByTitle(title)); }

void HeadlessDriver::doubleTap(Point p)
{
    tap(p);
    tap(p);
}

void HeadlessDriver::drag(Point from, Point to, int steps)
{
    if (steps < 1)
        steps = 1;
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        const Float t = Float(i) / Float(steps);
        touchMove(Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(to);
}

void HeadlessDriver::pinch(Point c, Float startDistance, Float endDistance, int steps)
{
    if (steps < 1)
        steps = 1;
    Window& w = keyWindowOr(*this);
    auto at = [&](Float d) { return std::pair<Point, Point>{Point{c.x - d / 2, c.y}, Point{c.x + d / 2, c.y}}; };
    auto [a0, b0] = at(startDistance);
    w.sendTouches({{1, TouchPhase::Began, a0}, {2, TouchPhase::Began, b0}});
    Point a = a0, b = b0;
    for (int i = 1; i <= steps; ++i) {
        const Float d = startDistance + (endDistance - startDistance) * Float(i) / Float(steps);
        std::tie(a, b) = at(d);
        w.sendTouches({{1, TouchPhase::Moved, a}, {2, TouchPhase::Moved, b}});
    }
    w.sendTouches({{1, TouchPhase::Ended, a}, {2, TouchPhase::Ended, b}});
}

// ---- keys and motion

void HeadlessDriver::type(const std::string& text) { keyWindowOr(*this).sendText(text); }

bool HeadlessDriver::pressKey(const KeyPress& key) { return keyWindowOr(*this).sendKey(key); }

bool HeadlessDriver::turnWheel(Point p, Float x, Float y, bool shift, bool control)
{
    return keyWindowOr(*this).sendScrollWheel(scrollWheelForTurn(DesktopWheelTurn{p, x, y, false, shift, control}));
}

void HeadlessDriver::shake() { keyWindowOr(*this).sendMotion(EventSubtype::MotionShake); }

// ---- time

double HeadlessDriver::now() const { return clock_->now(); }

void HeadlessDriver::advance(double seconds)
{
    clock_->advance(seconds);
    runUntilIdle();
}

size_t HeadlessDriver::runUntilIdle(int maxTurns)
{
    size_t total = 0;
    for (int i = 0; i < maxTurns; ++i) {
        const size_t ran = fnd::RunLoop::main().runOnce(0);
        if (ran == 0)
            break;
        total += ran;
    }
    return total;
}

bool HeadlessDriver::advanceUntil(const std::function<bool()>& condition, double limit, double step)
{
    runUntilIdle();
    if (!(step > 0))
        step = 1.0 / 60;
    for (double t = 0; t < limit; t += step) {
        if (condition())
            return true;
        advance(step);
    }
    return condition();
}

void HeadlessDriver::finishAnimations(double limit, double step)
{
    runUntilIdle();
    for (double t = 0; t < limit && (Animator::instance().hasRunningAnimations() || ScrollView::hasRunningMotions());
         t += step)
        advance(step);
}

// ---- pictures

gfx::ImageRef HeadlessDriver::render()
{
    Window& w = keyWindowOr(*this);
    w.render();
    return w.snapshotImage();
}

fnd::Result<void> HeadlessDriver::saveScreenshot(const std::string& path)
{
    gfx::ImageRef image = render();
    if (!image)
        return fnd::Error::make("KestrovaUIErrorDomain", 1, "nothing to take a screenshot of");
    const fnd::Data png = FND_TRY(image->pngRepresentation());
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        out.flush();
        if (!out)
            return fnd::Error::make("KestrovaUIErrorDomain", 2, "could not write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return fnd::Error::make("KestrovaUIErrorDomain", 2, "could not write " + path);
    }
    return {};
}

uint32_t HeadlessDriver::pixelAt(Point p)
{
    // Read in the window's own surface: a snapshot would copy the whole
    // window for one pixel, and tests probe many pixels in a row.
    Window& w = keyWindowOr(*this);
    w.render();
    const gfx::BitmapContextRef& surface = w.surface();
    if (!surface)
        return 0;
    const float scale = Screen::mainScreen().scale();
    const int x = int(p.x * scale), y = int(p.y * scale);
    if (x < 0 || y < 0 || x >= surface->width() || y >= surface->height())
        return 0;
    const uint8_t* px = surface->data() + size_t(y) * surface->bytesPerRow() + size_t(x) * 4;
    if (gfx::alphaFirst(surface->alphaInfo()))
        return uint32_t(px[0]) << 24 | uint32_t(px[1]) << 16 | uint32_t(px[2]) << 8 | px[3];
    return uint32_t(px[3]) << 24 | uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2];
}

// ---- alerts

AlertView* HeadlessDriver::visibleAlert() const { return AlertView::visibleAlert(); }

bool HeadlessDriver::pressAlertButton(const std::string& title)
{
    AlertView* alert = AlertView::visibleAlert();
    if (!alert)
        return false;
    return tap(alert->buttonViewWithTitle(title));
}

}  // namespace ui
