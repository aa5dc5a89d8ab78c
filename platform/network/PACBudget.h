#pragma once

#include "foundation/Thread.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace net {

// What one evaluation of a proxy script may spend. A script comes from the
// network and runs for every request, so each way it could hang or swamp
// the process has a bound: the wall-clock time of the whole evaluation
// (host look-ups included), the interpreter's heap, the number of names it
// may look up, and the size of its answer.
struct PACLimits {
    double seconds = 5.0;
    size_t heapBytes = size_t{64} << 20;
    int lookups = 32;  // distinct names; a repeated name is answered again for free
    size_t answerBytes = 64 * 1024;
    size_t answerEntries = 100;
};

// The running account of one evaluation against its limits, shared by the
// interpreter's allocator, its interrupt check and the native PAC functions.
// Once spent it stays spent, so that every check after the first one fails
// too and the interpreter unwinds whatever the script catches.
class PACBudget {
public:
    enum class Stop { None, Time, Cancelled, Lookups };

    explicit PACBudget(const PACLimits& limits);

    const PACLimits& limits() const { return limits_; }

    // Whether the time is up or the evaluating thread was cancelled (its
    // request was), recording which.
    bool spent();
    Stop stop() const { return stop_; }
    // Why the evaluation was stopped or failed, for its error: the limit it
    // reached, or empty when it reached none.
    std::string stopDescription() const;
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }
    bool cancelled() const { return thread_ && thread_->isCancelled(); }

    // Takes one look-up from the budget; false (and spent) when none is left.
    bool takeLookup();

    // The interpreter's memory, with the heap limit: a request that would
    // pass it is refused (null), which the interpreter reports as an error.
    void* allocate(size_t size);
    void* reallocate(void* block, size_t size);
    void release(void* block);

private:
    PACLimits limits_;
    std::chrono::steady_clock::time_point deadline_;
    std::shared_ptr<fnd::Thread> thread_;
    Stop stop_ = Stop::None;
    size_t heapUsed_ = 0;
    bool memoryRefused_ = false;  // the interpreter may recover after collecting garbage
    int lookupsTaken_ = 0;
};

}  // namespace net
