#pragma once

// The additive feedback generator behind the C library's random(), as a
// value: drawn in blocks, copied freely, and jumped ahead.
//
// The generator keeps the last `degree` sums s[n - degree] .. s[n - 1] and
// draws s[n] = s[n - degree] + s[n - separation] (mod 2^32), returning
// s[n] >> 1. Because the recurrence is linear, the state `count` draws ahead
// can be computed without drawing them (x^count modulo the recurrence's
// polynomial), which lets several threads each draw their own stretch of one
// sequence.
//
// RandomSequence builds one from the C library's state and checks it against
// the library before trusting it.

#include <cstddef>
#include <cstdint>

class AdditiveFeedbackGenerator {
public:
    static constexpr int kMaxDegree = 63;

    // history holds the last `degree` sums, oldest first. Needs
    // 0 < separation < degree <= kMaxDegree.
    AdditiveFeedbackGenerator(int degree, int separation, const uint32_t* history);

    int degree() const { return m_degree; }

    // The next value: 0 .. 2^31 - 1.
    int32_t next()
    {
        if (m_next == m_end)
            refill();
        return static_cast<int32_t>(m_sums[m_next++] >> 1);
    }
    // The next `count` values, in order.
    void fill(int32_t* out, size_t count);
    // Moves on as if `count` values had been drawn.
    void skip(uint64_t count);
    // The last `degree` sums, oldest first: the state to hand back.
    void history(uint32_t* out) const;

private:
    // A block of sums drawn at once; the `degree` sums before it stay in
    // front of it, so the recurrence reads straight back into the array.
    static constexpr int kBlock = 512;
    void refill();

    int m_degree;
    int m_separation;
    int m_next;  // index of the next sum to return
    int m_end;   // one past the block
    uint32_t m_sums[kMaxDegree + kBlock];
};
