// bench-deps: ImageView uikit
// The main screen's picture under the fingers: one pan step and one pinch
// step of the image view showing a 2592 x 1936 photograph, each followed by
// the headless window's render at 1024 x 768. A step only moves or scales the
// picture's view: its bitmap is drawn once, before the timing, and the run
// fails when a step draws it again.
//
// The photograph is Debian's mate-backgrounds "Wood" (2560 x 1920, 4:3),
// scaled to the working size; without it the benchmarks are skipped.

#include "ImageView/VTImageView.h"

#include "uikit/HeadlessDriver.h"

#include "WoodPicture.h"

#include <benchmark/benchmark.h>

namespace {

gfx::ImageRef photo()
{
    static const gfx::ImageRef made = bench_pictures::wood(2592, 1936);
    return made;
}

// The main screen's owner view: it forwards its touch moves to the picture.
class Owner : public ui::View {
public:
    using View::View;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override { picture->touchesMoved(touches); }
    std::shared_ptr<VTImageView> picture;
};

struct Screen {
    ui::HeadlessDriver driver;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>(ui::Rect(0, 0, 1024, 768));
    std::shared_ptr<VTImageView> picture = std::make_shared<VTImageView>(ui::Rect(0, 0, 1024, 768));

    explicit Screen(const gfx::ImageRef& image)
    {
        owner->picture = picture;
        owner->setMultipleTouchEnabled(true);
        picture->setMultipleTouchEnabled(true);
        owner->addSubview(picture);
        driver.window().addSubview(owner);
        picture->setScale_max(2.0f);
        picture->setFit_rect(ui::Rect(5, 71, 750, 684));
        picture->setImage(image);
        driver.render();
    }
};

// Runs `step` (which sends touches) and a render per iteration; fails the run
// when the picture's bitmap was drawn again.
template <class Step>
void measure(benchmark::State& state, Step step)
{
    const gfx::ImageRef image = photo();
    if (!image) {
        state.SkipWithError("no mate-backgrounds photo");
        return;
    }
    Screen screen(image);
    const uint64_t drawn = screen.picture->image_view()->contentVersion();
    int i = 0;
    for (auto _ : state) {
        step(screen, i++);
        screen.driver.render();
    }
    if (screen.picture->image_view()->contentVersion() != drawn)
        state.SkipWithError("a step redrew the picture's bitmap");
}

void BM_PanStep(benchmark::State& state)
{
    measure(state, [](Screen& s, int i) {
        if (i == 0)
            s.driver.window().sendTouches({{1, ui::TouchPhase::Began, {400, 400}}});
        // Back and forth by 20 points, well inside the limits.
        const float x = i % 2 ? 400 : 420;
        s.driver.window().sendTouches({{1, ui::TouchPhase::Moved, {x, 400}}});
    });
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

void BM_PinchStep(benchmark::State& state)
{
    measure(state, [](Screen& s, int i) {
        if (i == 0)
            s.driver.window().sendTouches(
                {{1, ui::TouchPhase::Began, {330, 400}}, {2, ui::TouchPhase::Began, {430, 400}}});
        // Apart and together again: the zoom goes 0.29 -> 0.35 and back.
        const float half = i % 2 ? 50 : 60;
        s.driver.window().sendTouches(
            {{1, ui::TouchPhase::Moved, {380 - half, 400}}, {2, ui::TouchPhase::Moved, {380 + half, 400}}});
    });
}
BENCHMARK(BM_PinchStep)->Unit(benchmark::kMillisecond);

}  // namespace
