// bench-deps: gles uikit
// A GL view on the way to the screen: the read-back of a finished
// renderbuffer, the present into the view, and the window's render that
// composes it, at the painter's size (1024 x 768) and for a small rectangle
// (200 x 200, a brush stroke's damage). Run with GALLIUM_DRIVER=llvmpipe.
#include "gles/Context.h"
#include "gles/FramebufferFunctions.h"
#include "gles/GLView.h"

#include "uikit/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// One context for the program, current on the benchmark thread.
gles::ContextRef context()
{
    static gles::ContextRef made = [] {
        auto created = gles::Context::create();
        if (!created) {
            std::fprintf(stderr, "no GL: %s\n", created.error().localizedDescription().c_str());
            std::exit(1);
        }
        (void)gles::Context::setCurrentContext(*created);
        return *created;
    }();
    return made;
}

// A window with one GL view whose renderbuffer (bound, with a framebuffer)
// holds a finished picture.
struct Scene {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<gles::GLView> view;
    GLuint framebuffer = 0, renderbuffer = 0;

    explicit Scene(ui::Rect viewFrame)
    {
        window = std::make_shared<ui::Window>(ui::Rect(0, 0, 1024, 768));
        window->makeKeyAndVisible();
        view = std::make_shared<gles::GLView>(viewFrame);
        view->setContentScaleFactor(1);
        window->addSubview(view);
        const auto& f = gles::fbo();
        f.genFramebuffers(1, &framebuffer);
        f.bindFramebuffer(GL_FRAMEBUFFER_OES, framebuffer);
        f.genRenderbuffers(1, &renderbuffer);
        f.bindRenderbuffer(GL_RENDERBUFFER_OES, renderbuffer);
        if (!context()->renderbufferStorage(view))
            std::exit(1);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, renderbuffer);
        glClearColor(0.2f, 0.5f, 0.7f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        (void)context()->presentRenderbuffer();
        window->render();
    }
    ~Scene()
    {
        gles::fbo().deleteRenderbuffers(1, &renderbuffer);
        gles::fbo().deleteFramebuffers(1, &framebuffer);
    }
};

// Present and render, timed from the present to the window's surface; the
// drawing before it is not counted.
void presentAndRender(benchmark::State& state, std::optional<ui::Rect> rect)
{
    context();
    Scene scene(ui::Rect(0, 0, 1024, 768));
    int frame = 0;
    for (auto _ : state) {
        glClearColor(float(frame++ % 2), 0.5f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        (void)context()->presentRenderbuffer(rect);
        benchmark::DoNotOptimize(scene.window->render());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_PresentWhole1024x768(benchmark::State& state) { presentAndRender(state, std::nullopt); }
BENCHMARK(BM_PresentWhole1024x768)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_PresentRect200x200(benchmark::State& state) { presentAndRender(state, ui::Rect(300, 200, 200, 200)); }
BENCHMARK(BM_PresentRect200x200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The read-back alone: glReadPixels of a finished renderbuffer.
void BM_ReadBack(benchmark::State& state)
{
    context();
    Scene scene(ui::Rect(0, 0, 1024, 768));
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (auto _ : state) {
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadBack)
    ->Args({1024, 768})
    ->Args({200, 200})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

// The compositor redrawing a changed 800 x 600 GL view.
void BM_ComposeChangedView800x600(benchmark::State& state)
{
    context();
    Scene scene(ui::Rect(100, 80, 800, 600));
    for (auto _ : state) {
        scene.view->setNeedsDisplay();
        benchmark::DoNotOptimize(scene.window->render());
    }
}
BENCHMARK(BM_ComposeChangedView800x600)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
