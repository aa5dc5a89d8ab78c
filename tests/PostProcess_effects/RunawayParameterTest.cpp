// setValue keeps any value, far outside the slider's range included: every
// entry and the adjust filter must still finish an apply with such values,
// either with a result or with the engine's failure flag. A hang is caught
// by a watchdog, a crash by the process itself (and by the sanitizers).

#include "CatalogueTestUtil.h"

#include "PostProcess/EngineTestUtil.h"
#include "PostProcess/PostProcessCatalogue.h"
#include "PostProcess/PostProcesses/PP_SuperFilter.h"

#include "foundation/Bundle.h"

#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fails the whole program when one apply takes longer than `limit`: a hung
// apply never returns, so no assertion after it could report it.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard guard(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // Starts the clock for the apply described by `what`.
    void arm(std::string what)
    {
        std::lock_guard guard(mutex_);
        what_ = std::move(what);
        deadline_ = std::chrono::steady_clock::now() + limit_;
        wake_.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const auto deadline = deadline_;
            if (wake_.wait_until(lock, deadline, [&] { return stop_ || deadline_ != deadline; }))
                continue;
            std::fprintf(stderr, "watchdog: %s did not finish within %lld s\n", what_.c_str(),
                         static_cast<long long>(limit_.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string what_ = "setting up";
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + limit_;
    std::thread thread_;
};

const std::vector<std::pair<const char*, float>>& runawayValues()
{
    static const std::vector<std::pair<const char*, float>> values = {
        {"1e6", 1.0e6f},
        {"-1e6", -1.0e6f},
        {"1e30", 1.0e30f},
        {"NaN", std::numeric_limits<float>::quiet_NaN()},
        {"inf", std::numeric_limits<float>::infinity()},
    };
    return values;
}

class RunawayParameterTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        setenv("KESTROVA_RESOURCES", "", 1);
        folder_ = testing_support::makeTempFolder("runaway-bundle");
        catalogue_test::writeFixtureBundle(folder_);
        fnd::Bundle::main().setResourceRoots({folder_});
    }
    void TearDown() override
    {
        fnd::Bundle::main().setResourceRoots({});
        EngineTest::TearDown();
    }

    // Applies `effect` with each parameter in turn at each runaway value
    // (the others at their defaults), full size and preview.
    void sweep(const std::shared_ptr<PostProcess>& effect, const std::vector<PostProcessParameter*>& params,
               Watchdog& watchdog)
    {
        const gfx::ImageRef photo = catalogue_test::makeScene(64, 48);
        for (size_t p = 0; p < params.size(); ++p)
            for (const auto& [label, value] : runawayValues())
                for (const bool preview : {false, true}) {
                    const std::string what = effect->get_name() + ", parameter \"" + params[p]->name() +
                        "\" = " + label + (preview ? ", preview" : "");
                    watchdog.arm(what);
                    if (preview)
                        effect->on_preview_entered();
                    for (PostProcessParameter* other : params)
                        other->setValue(other->default_value());
                    params[p]->setValue(value);
                    const PostProcessRunOutcome outcome = PostProcessCatalogue::run(effect, photo, preview);
                    EXPECT_TRUE(outcome.image || !outcome.failure.empty())
                        << what << ": neither a result nor a failure";
                    if (outcome.image) {
                        EXPECT_GT(outcome.image->pixelWidth(), 0) << what;
                        EXPECT_GT(outcome.image->pixelHeight(), 0) << what;
                    }
                }
        for (PostProcessParameter* param : params)
            param->setValue(param->default_value());
    }

    std::string folder_;
};

TEST_F(RunawayParameterTest, EveryEntryAndTheAdjustFilterFinishWithAnyParameterValue)
{
    Watchdog watchdog(std::chrono::seconds(120));
    for (size_t k = 0; k < PostProcessCatalogue::rows().size(); ++k) {
        const PostProcessCatalogueRow& row = PostProcessCatalogue::rows()[k];
        auto made = PostProcessCatalogue::makeEffect(row, nullptr, int(k));
        ASSERT_TRUE(made.ok()) << made.error().localizedDescription();
        const std::shared_ptr<PostProcess> effect = made.value();
        std::vector<PostProcessParameter*> params;
        for (PostProcessParameter* param : {effect->param_1(), effect->param_2()})
            if (param)
                params.push_back(param);
        sweep(effect, params, watchdog);
    }
    const std::shared_ptr<PP_SuperFilter> adjust = PostProcessCatalogue::makeSuperFilter();
    sweep(adjust, adjust->params(), watchdog);
}

}  // namespace
