#pragma once

// Integer division by a divisor fixed for a whole pass, as a multiply and a
// shift. The box blurs divide every output channel by the same window size;
// a hardware division costs several times the rest of the per-pixel work.
//
// The quotient is exactly floor(n / d) for every n in 0..max_n: with
// 2^k > max_n * d and m = ceil(2^k / d), the error m * d - 2^k is below d,
// so n * m / 2^k exceeds n / d by less than 1 / d and never crosses the next
// integer. When n * m could overflow 64 bits the divider falls back to a
// plain division.

#include <cstdint>

class ExactDivider {
public:
    ExactDivider(uint64_t d, uint64_t max_n) : d_(d == 0 ? 1 : d)
    {
        if (d_ == 1)
            return;
        using u128 = unsigned __int128;
        const u128 need = u128(max_n) * d_;
        int k = 0;
        while (k < 126 && (u128(1) << k) <= need)
            ++k;
        if (k > 63)
            return;
        const u128 m = ((u128(1) << k) + d_ - 1) / d_;
        if (m * u128(max_n) >> 64)
            return;
        multiplier_ = static_cast<uint64_t>(m);
        shift_ = k;
        fast_ = true;
    }

    uint64_t operator()(uint64_t n) const { return fast_ ? (n * multiplier_) >> shift_ : n / d_; }
    uint64_t divisor() const { return d_; }
    // The multiply-and-shift form, for loops that pick their path once:
    // floor(n / d) = (n * multiplier()) >> shift() whenever fast().
    bool fast() const { return fast_; }
    uint64_t multiplier() const { return multiplier_; }
    int shift() const { return shift_; }

private:
    uint64_t d_;
    uint64_t multiplier_ = 0;
    int shift_ = 0;
    bool fast_ = false;
};
