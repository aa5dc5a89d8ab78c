#include "PostProcess/Additional/AdditiveFeedbackGenerator.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

// Polynomials in x modulo the recurrence's x^degree - x^(degree - separation)
// - 1, with coefficients modulo 2^32 (unsigned wrap-around). x^n reduced to
// c[0] + c[1] x + ... gives s[m + n] = c[0] s[m] + c[1] s[m + 1] + ... for
// every m.
struct RecurrencePolynomial {
    int degree;
    int separation;

    // x^degree = x^(degree - separation) + 1, so x^k folds onto x^(k - degree)
    // and x^(k - separation); from the top down, each fold lands lower.
    void reduce(uint32_t* c, int top) const
    {
        for (int k = top; k >= degree; --k) {
            const uint32_t t = c[k];
            c[k - degree] += t;
            c[k - separation] += t;
        }
    }

    void square(uint32_t* c) const
    {
        uint32_t product[2 * AdditiveFeedbackGenerator::kMaxDegree] = {};
        for (int i = 0; i < degree; ++i) {
            if (c[i] == 0)
                continue;
            for (int j = 0; j < degree; ++j)
                product[i + j] += c[i] * c[j];
        }
        reduce(product, 2 * degree - 2);
        std::memcpy(c, product, sizeof(uint32_t) * size_t(degree));
    }

    void timesX(uint32_t* c) const
    {
        uint32_t shifted[AdditiveFeedbackGenerator::kMaxDegree + 1];
        shifted[0] = 0;
        std::memcpy(shifted + 1, c, sizeof(uint32_t) * size_t(degree));
        reduce(shifted, degree);
        std::memcpy(c, shifted, sizeof(uint32_t) * size_t(degree));
    }

    // x^n reduced.
    void power(uint64_t n, uint32_t* c) const
    {
        std::fill(c, c + degree, 0u);
        c[0] = 1;
        for (int bit = 63; bit >= 0; --bit) {
            square(c);
            if ((n >> bit) & 1u)
                timesX(c);
        }
    }
};

}  // namespace

AdditiveFeedbackGenerator::AdditiveFeedbackGenerator(int degree, int separation, const uint32_t* history)
    : m_degree(degree), m_separation(separation), m_next(degree + kBlock), m_end(degree + kBlock)
{
    assert(degree > 0 && degree <= kMaxDegree && separation > 0 && separation < degree);
    // Where refill expects the last sums of a used-up block.
    std::memcpy(m_sums + kBlock, history, sizeof(uint32_t) * size_t(degree));
}

void AdditiveFeedbackGenerator::refill()
{
    const int d = m_degree;
    const int sep = m_separation;
    std::memmove(m_sums, m_sums + kBlock, sizeof(uint32_t) * size_t(d));
    uint32_t* s = m_sums;
    for (int n = d; n < d + kBlock; ++n)
        s[n] = s[n - d] + s[n - sep];
    m_next = d;
}

void AdditiveFeedbackGenerator::fill(int32_t* out, size_t count)
{
    while (count > 0) {
        if (m_next == m_end)
            refill();
        const size_t run = std::min(count, size_t(m_end - m_next));
        const uint32_t* sums = m_sums + m_next;
        for (size_t i = 0; i < run; ++i)
            out[i] = static_cast<int32_t>(sums[i] >> 1);
        out += run;
        count -= run;
        m_next += int(run);
    }
}

void AdditiveFeedbackGenerator::skip(uint64_t count)
{
    const int d = m_degree;
    // Short skips within a few blocks are cheaper drawn than computed.
    if (count <= uint64_t(m_end - m_next) + 4u * kBlock) {
        while (count > 0) {
            if (m_next == m_end)
                refill();
            const uint64_t run = std::min<uint64_t>(count, uint64_t(m_end - m_next));
            m_next += int(run);
            count -= run;
        }
        return;
    }
    // The sums s[0 .. 2d - 2] from the current state, then
    // s[count + j] = sum over k of c[k] s[j + k] for the new state.
    uint32_t s[2 * kMaxDegree];
    history(s);
    for (int n = d; n < 2 * d - 1; ++n)
        s[n] = s[n - d] + s[n - m_separation];
    uint32_t c[kMaxDegree];
    RecurrencePolynomial{d, m_separation}.power(count, c);
    uint32_t* ahead = m_sums + kBlock;
    for (int j = 0; j < d; ++j) {
        uint32_t sum = 0;
        for (int k = 0; k < d; ++k)
            sum += c[k] * s[j + k];
        ahead[j] = sum;
    }
    m_next = m_end;
}

void AdditiveFeedbackGenerator::history(uint32_t* out) const
{
    std::memcpy(out, m_sums + (m_next - m_degree), sizeof(uint32_t) * size_t(m_degree));
}
