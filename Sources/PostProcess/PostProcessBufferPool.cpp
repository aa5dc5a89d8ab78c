#include "PostProcess/PostProcessBufferPool.h"

#include "foundation/NotificationCenter.h"

#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Asks for transparent huge pages over the page-aligned inside of a large
// buffer, so that its first touch faults once per 2 MB instead of per 4 KB.
// Only advice: where the system does not offer them nothing changes.
#ifdef MADV_HUGEPAGE
void adviseHugePages(uint8_t* data, size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < 2 * kHugePage)
        return;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
#else
void adviseHugePages(uint8_t* /*data*/, size_t /*bytes*/) {}
#endif

}  // namespace

PostProcessBufferPool& PostProcessBufferPool::shared()
{
    // Never torn down: a run still ending while the process exits may hand a buffer back.
    static PostProcessBufferPool* pool = [] {
        auto* made = new PostProcessBufferPool;
        fnd::NotificationCenter::defaultCenter().addObserver(fnd::kMemoryWarningNotification, nullptr,
                                                             [made](const fnd::Notification&) { made->clear(); });
        return made;
    }();
    return *pool;
}

std::unique_ptr<uint8_t[]> PostProcessBufferPool::acquire(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_acquiresBeforeFailure >= 0 && m_acquiresBeforeFailure-- == 0)
            return nullptr;
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->bytes == bytes) {
                std::unique_ptr<uint8_t[]> buffer = std::move(it->buffer);
                m_kept.erase(it);
                return buffer;
            }
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    if (buffer)
        adviseHugePages(buffer.get(), bytes);
    return buffer;
}

void PostProcessBufferPool::failAcquireAfter(int successes)
{
    std::lock_guard lock(m_mutex);
    m_acquiresBeforeFailure = successes;
}

void PostProcessBufferPool::recycle(std::unique_ptr<uint8_t[]> buffer, size_t bytes)
{
    if (!buffer || bytes == 0)
        return;
    std::vector<Kept> freed;  // freed outside the lock
    std::lock_guard lock(m_mutex);
    m_kept.push_back({std::move(buffer), bytes});
    while (m_kept.size() > kCapacity) {
        freed.push_back(std::move(m_kept.front()));
        m_kept.erase(m_kept.begin());
    }
}

void PostProcessBufferPool::clear()
{
    std::vector<Kept> freed;
    std::lock_guard lock(m_mutex);
    freed.swap(m_kept);
}

size_t PostProcessBufferPool::keptBuffers() const
{
    std::lock_guard lock(m_mutex);
    return m_kept.size();
}

size_t PostProcessBufferPool::keptBytes() const
{
    std::lock_guard lock(m_mutex);
    size_t total = 0;
    for (const Kept& kept : m_kept)
        total += kept.bytes;
    return total;
}
