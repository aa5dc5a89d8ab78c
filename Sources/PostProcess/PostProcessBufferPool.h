#pragma once

// Full-size pixel buffers kept for the next run. A run needs a new buffer as
// large as the photo, and touching freshly mapped memory costs more page
// faults than most effects cost pixels; the image a run retires is exactly
// what the next run of the same size needs. So retired buffers wait here,
// a few at most, and are handed out again by size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PostProcessBufferPool {
public:
    static PostProcessBufferPool& shared();

    // A buffer of exactly `bytes` (contents unspecified): a kept one of that
    // size, else a new one; null when memory is short.
    std::unique_ptr<uint8_t[]> acquire(size_t bytes);
    // Keeps `buffer` of `bytes` for a later acquire. The oldest kept buffer
    // is freed when more than kCapacity wait.
    void recycle(std::unique_ptr<uint8_t[]> buffer, size_t bytes);
    // Frees every kept buffer (the shared pool does so on the application's
    // memory warning).
    void clear();

    // A seam for tests of memory shortage: after `successes` more acquires,
    // the next one returns null as when memory is short, whatever the pool
    // keeps; later ones work again.
    void failAcquireAfter(int successes);

    size_t keptBuffers() const;
    size_t keptBytes() const;

    // The retired current image, the buffer of the run after next, and an
    // effect's full-size working texture.
    static constexpr size_t kCapacity = 3;

private:
    struct Kept {
        std::unique_ptr<uint8_t[]> buffer;
        size_t bytes = 0;
    };
    mutable std::mutex m_mutex;
    std::vector<Kept> m_kept;          // oldest first
    int m_acquiresBeforeFailure = -1;  // -1: no failure planned
};
