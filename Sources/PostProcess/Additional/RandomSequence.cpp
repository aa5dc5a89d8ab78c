#include "PostProcess/Additional/RandomSequence.h"

#include <cstring>

#if defined(__GLIBC__)

namespace {

// A state buffer starts with a header word: the generator type (0 to 4) plus
// five times the position of its rear pointer, written whenever the library
// switches away from the buffer. The type tells the buffer's size.
constexpr int kTypes = 5;
constexpr size_t kStateBytes[kTypes] = {8, 32, 64, 128, 256};

size_t stateBytes(const char* buffer)
{
    int32_t header;
    std::memcpy(&header, buffer, sizeof header);
    const int type = header % kTypes;
    return header >= 0 ? kStateBytes[type] : 0;
}

std::mutex& borrowing()
{
    static std::mutex lock;
    return lock;
}

// The buffer the library switches to while its own is copied.
char* parkingBuffer()
{
    alignas(8) static char parking[128];
    return parking;
}

}  // namespace

RandomSequence::RandomSequence() : m_hold(borrowing())
{
    // Switching the library to another buffer makes it write the position
    // into the header of its own, which is then a complete copy of the
    // generator; switching back resumes it unchanged.
    char* const parking = parkingBuffer();
    m_global = initstate(1, parking, 128);
    if (!m_global)
        return;
    m_bytes = stateBytes(m_global);
    const bool copied = m_bytes > 0 && m_bytes <= sizeof m_state;
    if (copied)
        std::memcpy(m_state, m_global, m_bytes);
    setstate(m_global);
    if (!copied)
        return;
    // random_r needs a valid state before it can switch to the copy.
    if (initstate_r(1, m_spare, m_bytes, &m_data) != 0 || setstate_r(m_state, &m_data) != 0)
        return;
    m_borrowed = true;
    followWithGenerator();
}

void RandomSequence::followWithGenerator()
{
    // The library's additive types keep their last sums in a ring of
    // rand_deg words whose oldest is at fptr. The library's linear
    // congruential type (0) has no such ring.
    const int degree = m_data.rand_deg;
    const int separation = m_data.rand_sep;
    if (m_data.rand_type == 0 || degree <= 0 || degree > AdditiveFeedbackGenerator::kMaxDegree || separation <= 0 ||
        separation >= degree || !m_data.fptr || !m_data.state)
        return;
    const auto oldest = m_data.fptr - m_data.state;
    if (oldest < 0 || oldest >= degree)
        return;
    uint32_t history[AdditiveFeedbackGenerator::kMaxDegree];
    for (int k = 0; k < degree; ++k)
        history[k] = static_cast<uint32_t>(m_data.state[(oldest + k) % degree]);
    AdditiveFeedbackGenerator generator(degree, separation, history);

    // Trusted only once a copy drawn with random_r agrees, past the first
    // wrap of the ring.
    alignas(8) char copy[kMaxStateBytes];
    alignas(8) char spare[kMaxStateBytes];
    std::memcpy(copy, m_state, m_bytes);
    random_data check{};
    if (initstate_r(1, spare, m_bytes, &check) != 0 || setstate_r(copy, &check) != 0)
        return;
    AdditiveFeedbackGenerator trial = generator;
    for (int i = 0; i < 3 * degree; ++i) {
        int32_t expected;
        random_r(&check, &expected);
        if (trial.next() != expected)
            return;
    }
    m_generator = generator;
}

RandomSequence::~RandomSequence()
{
    if (!m_borrowed)
        return;
    if (m_generator) {
        // The ring takes the generator's state from the same oldest slot,
        // which leaves the copy's pointers as they are.
        const int degree = m_generator->degree();
        uint32_t history[AdditiveFeedbackGenerator::kMaxDegree];
        m_generator->history(history);
        const auto oldest = m_data.fptr - m_data.state;
        for (int k = 0; k < degree; ++k)
            m_data.state[(oldest + k) % degree] = static_cast<int32_t>(history[k]);
    }
    // Leaving the copy writes its position into its header; the copy then
    // goes back into the library's buffer while the library is parked.
    initstate_r(1, m_spare, m_bytes, &m_data);
    char* const parking = parkingBuffer();
    char* const current = setstate(parking);
    if (current == m_global)
        std::memcpy(m_global, m_state, m_bytes);
    setstate(current);
}

#else

RandomSequence::RandomSequence() = default;
RandomSequence::~RandomSequence() = default;

#endif
