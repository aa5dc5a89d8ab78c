#include "foundation/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using fnd::Error;
using fnd::Result;

namespace {

Error failure(std::string step) { return Error::make("KestrovaTestErrorDomain", 7, "failed at " + std::move(step)); }

// Three steps of a chain, each of which fails when its name is in `failing`.
struct Chain {
    std::vector<std::string> failing;
    std::vector<std::string> ran;

    Result<int> read()
    {
        ran.push_back("read");
        if (std::find(failing.begin(), failing.end(), "read") != failing.end())
            return failure("read");
        return 20;
    }
    Result<void> check(int value)
    {
        ran.push_back("check");
        if (std::find(failing.begin(), failing.end(), "check") != failing.end())
            return failure("check");
        return value > 0 ? Result<void>() : failure("check of a negative");
    }
    Result<std::unique_ptr<std::string>> describe(int value)
    {
        ran.push_back("describe");
        if (std::find(failing.begin(), failing.end(), "describe") != failing.end())
            return failure("describe");
        return std::make_unique<std::string>(std::to_string(value + 1));
    }
    // Each step's error is handed on unchanged, and no later step runs.
    Result<std::string> run()
    {
        const int value = FND_TRY(read());
        FND_TRY(check(value));
        std::unique_ptr<std::string> text = FND_TRY(describe(value));  // a move-only value
        return "value " + *text;
    }
};

}  // namespace

TEST(Result, TryHandsTheFirstErrorOnAndStopsTheChain)
{
    struct Case {
        std::vector<std::string> failing;
        std::string outcome;
        std::vector<std::string> ran;
    };
    const Case cases[] = {
        {{}, "value 21", {"read", "check", "describe"}},
        {{"read"}, "failed at read", {"read"}},
        {{"check", "describe"}, "failed at check", {"read", "check"}},
        {{"describe"}, "failed at describe", {"read", "check", "describe"}},
    };
    for (const auto& c : cases) {
        Chain chain{c.failing, {}};
        auto result = chain.run();
        const std::string outcome = result ? *result : result.error().localizedDescription();
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(chain.ran, c.ran) << c.outcome;
        if (!result) {
            EXPECT_EQ(result.error().code, 7);
        }
    }
}
