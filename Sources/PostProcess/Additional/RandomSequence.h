#pragma once

// The C library's random() sequence, drawn for the length of a run without
// the library's lock.
//
// The effects that draw per pixel promise the sequence of random() (and of
// rand(), which the GNU C library draws from the same generator): after
// srandom(s), a run gives the same picture every time. random() takes a
// process-wide lock on every call, which costs more than most of those
// effects' pixels. A RandomSequence takes the generator's current position
// into a private copy when it is made, draws from the copy (random_r, no
// lock), and when it is destroyed puts the generator where the draws left
// it, as if every draw had been a call to random(). Draws other threads make
// meanwhile through random() itself are lost, which only changes an order
// that was never defined; a second RandomSequence waits until the first is
// done, so two runs that draw at once each take a whole stretch of the
// sequence.
//
// The draws themselves come from an AdditiveFeedbackGenerator built from
// the copy, once it has drawn the same values as random_r would; the
// generator also lets a run hand stretches of the sequence to several
// threads. Where the copy's generator is not one it can follow (the
// library's linear congruential type), the draws come from random_r.
//
// Where the C library is not the GNU one, next() simply calls random().
//
// A sequence is drawn from on one thread at a time.

#include "PostProcess/Additional/AdditiveFeedbackGenerator.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

class RandomSequence {
public:
    RandomSequence();
    ~RandomSequence();
    RandomSequence(const RandomSequence&) = delete;
    RandomSequence& operator=(const RandomSequence&) = delete;

    // The value random() would have returned now: 0 .. 2^31 - 1.
    long next()
    {
        if (m_generator)
            return m_generator->next();
#if defined(__GLIBC__)
        if (m_borrowed) {
            int32_t v;
            random_r(&m_data, &v);
            return v;
        }
#endif
        return random();
    }

    // Whether the draws come from the private copy (not from random()).
    bool drawsWithoutLock() const { return m_borrowed; }

    // The generator the draws come from, when it is one that can be copied
    // and jumped ahead; null otherwise. Drawing from it, or skipping it
    // ahead, moves this sequence on.
    AdditiveFeedbackGenerator* generator() { return m_generator ? &*m_generator : nullptr; }

private:
#if defined(__GLIBC__)
    // The largest state the library keeps: 63 words and the header word.
    static constexpr size_t kMaxStateBytes = 256;
    // Held for the sequence's life: one borrower of the generator at a time.
    std::unique_lock<std::mutex> m_hold;
    alignas(8) char m_state[kMaxStateBytes] = {};
    alignas(8) char m_spare[kMaxStateBytes] = {};
    size_t m_bytes = 0;
    char* m_global = nullptr;  // the library's own state buffer
    random_data m_data{};
    // Builds m_generator from the copy when it draws what random_r draws.
    void followWithGenerator();
#endif
    bool m_borrowed = false;
    std::optional<AdditiveFeedbackGenerator> m_generator;
};
