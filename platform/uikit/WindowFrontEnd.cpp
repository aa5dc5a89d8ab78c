#include "uikit/ApplicationMain.h"

#include "uikit/Application.h"
#include "uikit/AreaScaler.h"
#include "uikit/DesktopWheel.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"
#include "uikit/WindowFit.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

namespace {

// Keys with a meaning of their own (a device has no keyboard for these).
constexpr SDL_Keycode kShakeKey = SDLK_F5;
constexpr SDL_Keycode kMemoryWarningKey = SDLK_F6;
// Half the distance between the two fingers of a simulated pinch when it starts.
constexpr Float kPinchHalfSpan = 50;
// The smallest window: a quarter of the interface each way still shows
// which screen is up.
constexpr int kMinimumWindowWidth = 256, kMinimumWindowHeight = 192;

// The open window, for raiseWindow (main thread only).
SDL_Window* gShownWindow = nullptr;

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlSession()
    {
        if (gShownWindow == window)
            gShownWindow = nullptr;
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Turns the mouse into fingers: a plain drag is one finger; a drag with Ctrl
// held is a pinch of two fingers mirrored about the press point. The wheel
// is no finger: it scrolls (sendScrollWheel).
class PointerTranslator {
public:
    std::vector<TouchInput> press(Point p, bool pinch)
    {
        pressed_ = true;
        pinch_ = pinch;
        origin_ = p;
        if (!pinch_)
            return {{1, TouchPhase::Began, p}};
        auto [a, b] = fingers(p);
        return {{1, TouchPhase::Began, a}, {2, TouchPhase::Began, b}};
    }
    std::vector<TouchInput> move(Point p)
    {
        if (!pressed_)
            return {};
        if (!pinch_)
            return {{1, TouchPhase::Moved, p}};
        auto [a, b] = fingers(p);
        return {{1, TouchPhase::Moved, a}, {2, TouchPhase::Moved, b}};
    }
    std::vector<TouchInput> release(Point p)
    {
        if (!pressed_)
            return {};
        pressed_ = false;
        if (!pinch_)
            return {{1, TouchPhase::Ended, p}};
        auto [a, b] = fingers(p);
        return {{1, TouchPhase::Ended, a}, {2, TouchPhase::Ended, b}};
    }
    bool pressed() const { return pressed_; }

private:
    std::pair<Point, Point> fingers(Point p) const
    {
        const Float ox = kPinchHalfSpan + (p.x - origin_.x), oy = p.y - origin_.y;
        return {Point{origin_.x - ox, origin_.y - oy}, Point{origin_.x + ox, origin_.y + oy}};
    }
    bool pressed_ = false;
    bool pinch_ = false;
    Point origin_;
};

std::string keyName(SDL_Keycode key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_DELETE: return "Delete";
    default: return SDL_GetKeyName(key);
    }
}

// Shows the window's surface (the interface at the render scale) in the
// drawable: scaled to fit by pixel area where the sizes differ, letterboxed
// in black, only the redrawn parts recomputed and uploaded.
class Presenter {
public:
    explicit Presenter(SdlSession& session) : s_(session) { refit(); }

    // The drawable changed size: the interface is fitted to it at once (for
    // the mouse), and the next show() scales all of it anew.
    void refit()
    {
        int dw = 0, dh = 0;
        SDL_GetRendererOutputSize(s_.renderer, &dw, &dh);
        fit_ = InterfaceFit::make(Screen::mainScreen().bounds().size, dw, dh);
        fitted_ = false;
    }

    // Window coordinates (the mouse's) to interface points.
    Point toInterface(int x, int y) const
    {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(s_.window, &ww, &wh);
        SDL_GetRendererOutputSize(s_.renderer, &dw, &dh);
        const double rx = ww > 0 ? double(dw) / ww : 1, ry = wh > 0 ? double(dh) / wh : 1;
        return fit_.toInterface(Point{Float(x * rx), Float(y * ry)});
    }
    bool covers(int x, int y) const
    {
        const Point p = toInterface(x, y);
        return p.x >= 0 && p.y >= 0 && p.x < fit_.interfaceSize.width && p.y < fit_.interfaceSize.height;
    }

    void show(const gfx::BitmapContext& surface, std::vector<Rect> damage)
    {
        if (!fitted_ || !scaler_ || scaler_->sourceWidth() != surface.width() ||
            scaler_->sourceHeight() != surface.height()) {
            if (!fitTo(surface))
                return;
            damage = {Rect(0, 0, Float(surface.width()), Float(surface.height()))};
        }
        const bool oneToOne = scaler_->width() == surface.width() && scaler_->height() == surface.height();
        for (const Rect& r : damage) {
            const PixelBox changed{int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)};
            PixelBox box = changed;
            const uint8_t* pixels = nullptr;
            size_t rowBytes = 0;
            if (oneToOne) {
                pixels = surface.data();
                rowBytes = surface.bytesPerRow();
            } else {
                box = scaler_->scale(surface.data(), surface.bytesPerRow(), changed, scaled_.data(), scaledRowBytes());
                pixels = scaled_.data();
                rowBytes = scaledRowBytes();
            }
            if (box.isEmpty())
                continue;
            const SDL_Rect rect{box.x, box.y, box.width, box.height};
            SDL_UpdateTexture(s_.texture, &rect, pixels + size_t(box.y) * rowBytes + size_t(box.x) * 4, int(rowBytes));
        }
        const SDL_Rect area{fit_.area.x, fit_.area.y, fit_.area.width, fit_.area.height};
        SDL_SetRenderDrawColor(s_.renderer, 0, 0, 0, 255);
        SDL_RenderClear(s_.renderer);
        // The texture has the area's size: a plain copy, never SDL's stretch.
        SDL_RenderCopy(s_.renderer, s_.texture, nullptr, &area);
        SDL_RenderPresent(s_.renderer);
    }

private:
    size_t scaledRowBytes() const { return size_t(scaler_->width()) * 4; }

    bool fitTo(const gfx::BitmapContext& surface)
    {
        scaler_.emplace(surface.width(), surface.height(), fit_.area.width, fit_.area.height);
        const bool oneToOne = fit_.area.width == surface.width() && fit_.area.height == surface.height();
        scaled_.assign(oneToOne ? 0 : scaledRowBytes() * size_t(fit_.area.height), 0);
        if (s_.texture)
            SDL_DestroyTexture(s_.texture);
        s_.texture = SDL_CreateTexture(s_.renderer, SDL_PIXELFORMAT_ARGB32, SDL_TEXTUREACCESS_STREAMING,
                                       fit_.area.width, fit_.area.height);
        if (!s_.texture) {
            fnd::log(std::string("window picture not made: ") + SDL_GetError());
            scaler_.reset();
            return false;
        }
        SDL_SetTextureBlendMode(s_.texture, SDL_BLENDMODE_NONE);
        fitted_ = true;
        return true;
    }

    SdlSession& s_;
    InterfaceFit fit_;
    std::optional<AreaScaler> scaler_;
    std::vector<uint8_t> scaled_;
    bool fitted_ = false;
};

// The desktop's screen units per interface point: whole steps of 96 dots per
// inch, so a dense screen shows the interface at its usual physical size.
float desktopScale()
{
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || !(dpi > 0))
        return 1;
    return std::clamp(std::round(dpi / 96.0f), 1.0f, 4.0f);
}

// Opens the window as large as the interface wants and the usable screen
// area (without panels, and without the window manager's frame once that is
// known) allows; the interface is then rendered at the whole scale that
// window's drawable calls for.
bool openWindow(SdlSession& s, const std::string& title)
{
    const Size interface = Screen::mainScreen().bounds().size;
    SDL_Rect usable{0, 0, int(interface.width), int(interface.height)};
    SDL_GetDisplayUsableBounds(0, &usable);
    const float desktop = desktopScale();
    Size size = initialWindowSize(interface, desktop, Size{Float(usable.w), Float(usable.h)}, Size{0, 0});
    s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width),
                                int(size.height), SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s.window)
        return false;
    SDL_SetWindowMinimumSize(s.window, kMinimumWindowWidth, kMinimumWindowHeight);
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (!s.renderer)
        return false;
    SDL_ShowWindow(s.window);
    // A window manager's title bar and borders are known only once the
    // window is mapped: shrink and centre the window so that they fit too.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(s.window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0) {
        const Size framed = initialWindowSize(interface, desktop, Size{Float(usable.w), Float(usable.h)},
                                              Size{Float(left + right), Float(top + bottom)});
        if (framed.width < size.width) {
            size = framed;
            SDL_SetWindowSize(s.window, int(size.width), int(size.height));
            SDL_SetWindowPosition(s.window, usable.x + left + (usable.w - left - right - int(size.width)) / 2,
                                  usable.y + top + (usable.h - top - bottom - int(size.height)) / 2);
        }
    }
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(s.renderer, &dw, &dh);
    Screen::mainScreen().setScale(renderScaleFor(InterfaceFit::make(interface, dw, dh).factor));
    return true;
}

}  // namespace

int runWindow(const FrontEndOptions& options, const std::function<void()>& beforeLaunch)
{
    Application& app = Application::sharedApplication();
    // SDL draws in software and never touches GL: the UI layer composes with
    // Cairo anyway, and a GLX context of SDL's (even the hidden one its
    // acceleration check makes) keeps EGL from making the painter's context
    // current on this thread.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SdlSession s;
    if (!openWindow(s, options.windowTitle)) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    gShownWindow = s.window;
    // Views take the render scale when they are made.
    if (beforeLaunch)
        beforeLaunch();
    Presenter presenter(s);
    SDL_StartTextInput();

    if (!app.launch()) {
        std::fprintf(stderr, "the application did not finish launching\n");
        return 1;
    }
    fnd::RunLoop& loop = fnd::RunLoop::main();
    const double started = fnd::Clock::monotonic()->now();
    PointerTranslator pointer;
    Window* shown = nullptr;
    bool quit = false;
    bool exposed = false;
    while (!quit && !app.isTerminated()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            Window* w = app.keyWindow();
            switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    app.enterBackground();
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                    app.enterForeground();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    if (w)
                        w->cancelAllTouches();
                    app.resignActive();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    app.becomeActive();
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    exposed = true;
                else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    presenter.refit();
                    exposed = true;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a bar beside the interface touches nothing.
                if (w && e.button.button == SDL_BUTTON_LEFT && presenter.covers(e.button.x, e.button.y))
                    w->sendTouches(pointer.press(presenter.toInterface(e.button.x, e.button.y),
                                                 (SDL_GetModState() & KMOD_CTRL) != 0));
                break;
            case SDL_MOUSEMOTION:
                if (w && pointer.pressed())
                    w->sendTouches(pointer.move(presenter.toInterface(e.motion.x, e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (w && e.button.button == SDL_BUTTON_LEFT)
                    w->sendTouches(pointer.release(presenter.toInterface(e.button.x, e.button.y)));
                break;
            case SDL_MOUSEWHEEL: {
                // A turn during a drag, or over a bar beside the interface,
                // does nothing; elsewhere it scrolls or zooms, never taps.
                if (!w || pointer.pressed())
                    break;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                if (!presenter.covers(mx, my))
                    break;
                const SDL_Keymod mod = SDL_GetModState();
                w->sendScrollWheel(scrollWheelForTurn(DesktopWheelTurn{
                    presenter.toInterface(mx, my), e.wheel.preciseX, e.wheel.preciseY,
                    e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0}));
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == kShakeKey) {
                    if (w)
                        w->sendMotion(EventSubtype::MotionShake);
                } else if (e.key.keysym.sym == kMemoryWarningKey) {
                    app.receiveMemoryWarning();
                } else if (w) {
                    const Uint16 mod = e.key.keysym.mod;
                    w->sendKey(KeyPress{keyName(e.key.keysym.sym), (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                                        (mod & KMOD_ALT) != 0});
                }
                break;
            case SDL_TEXTINPUT:
                if (w)
                    w->sendText(e.text.text);
                break;
            default: break;
            }
        }
        // Work of the run loop, waiting up to a frame when there is none: the
        // mouse is polled at least sixty times a second without spinning.
        loop.runOnce(1.0 / 60);
        Window* w = app.keyWindow();
        if (w != shown && w)
            w->invalidateSurface();
        shown = w;
        if (w && w->needsRender()) {
            std::vector<Rect> damage = w->render();
            if (w->surface())
                presenter.show(*w->surface(), std::move(damage));
            exposed = false;
        } else if (w && exposed && w->surface()) {
            // Uncovered or resized: the texture still holds the frame (a
            // resize makes it anew from the surface); show it again.
            presenter.show(*w->surface(), {});
            exposed = false;
        }
        if (options.quitAfterSeconds > 0 && fnd::Clock::monotonic()->now() - started >= options.quitAfterSeconds)
            quit = true;
    }
    app.terminate();
    return 0;
}

void raiseWindow()
{
    if (gShownWindow)
        SDL_RaiseWindow(gShownWindow);
}

}  // namespace ui
