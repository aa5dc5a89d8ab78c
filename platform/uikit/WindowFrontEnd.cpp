#include "uikit/ApplicationMain.h"

#include "uikit/Application.h"
#include "uikit/Screen.h"
#include "uikit/Window.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace ui {

namespace {

// Keys with a meaning of their own (a device has no keyboard for these).
constexpr SDL_Keycode kShakeKey = SDLK_F5;
constexpr SDL_Keycode kMemoryWarningKey = SDLK_F6;
// Half the distance between the two fingers of a simulated pinch when it starts.
constexpr Float kPinchHalfSpan = 50;

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlSession()
    {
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
// held is a pinch of two fingers mirrored about the press point; the wheel
// is a short pinch about the pointer.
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

// Copies the redrawn parts of the surface into the texture and shows it.
void present(SdlSession& s, Window& window, const std::vector<Rect>& damage)
{
    const auto& surface = window.surface();
    if (!surface)
        return;
    for (const Rect& r : damage) {
        SDL_Rect rect{int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)};
        const uint8_t* pixels = surface->data() + size_t(rect.y) * surface->bytesPerRow() + size_t(rect.x) * 4;
        SDL_UpdateTexture(s.texture, &rect, pixels, int(surface->bytesPerRow()));
    }
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

}  // namespace

int runWindow(const FrontEndOptions& options)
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
    const Rect screen = Screen::mainScreen().bounds();
    const float scale = Screen::mainScreen().scale();
    const int pw = int(std::ceil(screen.width() * scale)), ph = int(std::ceil(screen.height() * scale));
    s.window = SDL_CreateWindow(options.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                int(screen.width()), int(screen.height()), SDL_WINDOW_SHOWN);
    if (s.window)
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (s.renderer)
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB32, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    if (!s.texture) {
        std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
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
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && w)
                    w->cancelAllTouches();
                else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    exposed = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (w && e.button.button == SDL_BUTTON_LEFT)
                    w->sendTouches(pointer.press(Point{Float(e.button.x), Float(e.button.y)},
                                                 (SDL_GetModState() & KMOD_CTRL) != 0));
                break;
            case SDL_MOUSEMOTION:
                if (w && pointer.pressed())
                    w->sendTouches(pointer.move(Point{Float(e.motion.x), Float(e.motion.y)}));
                break;
            case SDL_MOUSEBUTTONUP:
                if (w && e.button.button == SDL_BUTTON_LEFT)
                    w->sendTouches(pointer.release(Point{Float(e.button.x), Float(e.button.y)}));
                break;
            case SDL_MOUSEWHEEL: {
                if (!w || pointer.pressed() || e.wheel.y == 0)
                    break;
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                const Point c{Float(mx), Float(my)};
                const Float d = e.wheel.y > 0 ? 10 : -10;
                w->sendTouches({{1, TouchPhase::Began, Point{c.x - kPinchHalfSpan, c.y}},
                                {2, TouchPhase::Began, Point{c.x + kPinchHalfSpan, c.y}}});
                w->sendTouches({{1, TouchPhase::Moved, Point{c.x - kPinchHalfSpan - d / 2, c.y}},
                                {2, TouchPhase::Moved, Point{c.x + kPinchHalfSpan + d / 2, c.y}}});
                w->sendTouches({{1, TouchPhase::Ended, Point{c.x - kPinchHalfSpan - d / 2, c.y}},
                                {2, TouchPhase::Ended, Point{c.x + kPinchHalfSpan + d / 2, c.y}}});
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
            present(s, *w, w->render());
            exposed = false;
        } else if (w && exposed) {
            // Uncovered: the texture still holds the frame; show it again.
            present(s, *w, {});
            exposed = false;
        }
        if (options.quitAfterSeconds > 0 && fnd::Clock::monotonic()->now() - started >= options.quitAfterSeconds)
            quit = true;
    }
    app.terminate();
    return 0;
}

}  // namespace ui
