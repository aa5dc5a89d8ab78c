#include "PostProcess/Additional/RandomSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

std::vector<long> draws(int n)
{
    std::vector<long> out;
    for (int i = 0; i < n; ++i)
        out.push_back(random());
    return out;
}

// A sequence draws what random() would have drawn, and afterwards random()
// goes on from where the sequence stopped, for the library's default state
// and for state buffers of other sizes.
TEST(RandomSequence, DrawsTheLibrarySequenceAndHandsItsPositionBack)
{
    for (const size_t stateSize : {size_t(0), size_t(8), size_t(32), size_t(64), size_t(256)}) {
        SCOPED_TRACE(stateSize);
        alignas(8) static char state[256];
        char* previous = nullptr;
        if (stateSize)
            previous = initstate(11, state, stateSize);
        srandom(1234);
        const std::vector<long> expected = draws(1000);
        srandom(1234);
        std::vector<long> got = draws(3);
        {
            RandomSequence sequence;
#if defined(__GLIBC__)
            EXPECT_TRUE(sequence.drawsWithoutLock());
            // Every type but the linear congruential one (8 bytes) is followed.
            EXPECT_EQ(sequence.generator() != nullptr, stateSize != 8);
#endif
            for (int i = 0; i < 700; ++i)
                got.push_back(sequence.next());
        }
        const std::vector<long> rest = draws(297);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, expected);
        if (previous)
            setstate(previous);
    }
}

// A copy of the generator skipped ahead draws what the sequence draws after
// that many draws, for every additive state size and for skips within a
// block, across blocks and far ahead; skipping the sequence's own generator
// moves random() on by as much.
TEST(RandomSequence, SkippingAheadMatchesDrawing)
{
    for (const size_t stateSize : {size_t(32), size_t(64), size_t(128), size_t(256)}) {
        SCOPED_TRACE(stateSize);
        alignas(8) static char state[256];
        char* const previous = initstate(5, state, stateSize);
        for (const size_t skip : {size_t(0), size_t(1), size_t(511), size_t(2600), size_t(1000003)}) {
            SCOPED_TRACE(skip);
            srandom(77);
            const std::vector<long> expected = draws(int(skip) + 41);
            srandom(77);
            {
                RandomSequence sequence;
                AdditiveFeedbackGenerator* generator = sequence.generator();
                ASSERT_NE(generator, nullptr);
                EXPECT_EQ(generator->next(), expected[0]);  // the copy is taken mid-block
                AdditiveFeedbackGenerator ahead = *generator;
                ahead.skip(skip);
                std::vector<int32_t> filled(40);
                ahead.fill(filled.data(), filled.size());
                EXPECT_EQ(std::vector<long>(filled.begin(), filled.end()),
                          std::vector<long>(expected.begin() + long(skip) + 1, expected.begin() + long(skip) + 41));
                generator->skip(skip + 39);
            }
            EXPECT_EQ(random(), expected[skip + 40]);
        }
        setstate(previous);
    }
}

// Two runs drawing at once each take a whole stretch of the sequence, one
// after the other, and random() goes on after both.
TEST(RandomSequence, TwoAtOnceTakeStretchesOneAfterTheOther)
{
    constexpr int kDraws = 5000;
    srandom(321);
    const std::vector<long> expected = draws(2 * kDraws + 1);
    srandom(321);
    std::vector<long> got[2];
    const auto drawStretch = [&](int run) {
        RandomSequence sequence;
        for (int i = 0; i < kDraws; ++i)
            got[run].push_back(sequence.next());
    };
    std::thread a(drawStretch, 0), b(drawStretch, 1);
    a.join();
    b.join();
    const std::vector<long> first(expected.begin(), expected.begin() + kDraws);
    const std::vector<long> second(expected.begin() + kDraws, expected.end() - 1);
    EXPECT_TRUE((got[0] == first && got[1] == second) || (got[0] == second && got[1] == first));
    EXPECT_EQ(random(), expected.back());
}

// The effects that promise rand()'s sequence draw from the same generator.
TEST(RandomSequence, RandDrawsFromTheSameGenerator)
{
    srandom(99);
    const std::vector<long> expected = draws(50);
    srand(99);
    std::vector<long> got;
    for (int i = 0; i < 50; ++i)
        got.push_back(rand());
    EXPECT_EQ(got, expected);
}

}  // namespace
