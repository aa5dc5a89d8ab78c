#pragma once

#include "foundation/Operation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

// Runs operations on worker threads, at most `maxConcurrentOperationCount`
// at once (1: serial, in the order added). Among the ready operations the
// one of highest priority starts first, then the one added first. A
// suspended queue starts nothing new. An operation leaves the queue when it
// finishes (a self-finishing one when it says so).
//
// The queue's state lives as long as an operation still runs, so dropping
// the queue never pulls it from under a worker; its destructor cancels what
// has not started and waits for what runs. Safe from any thread.
//
// A queue that takes only some operations, or does more when they are
// cancelled, overrides addOperation and cancelAllOperations; every way in
// (addOperationWithBlock too) goes through them. The destructor cancels
// with this class's own cancelAllOperations, not an override: a subclass has
// been destroyed by then, and does its own part in its own destructor.
class OperationQueue {
public:
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;  // the machine's core count

    OperationQueue();
    virtual ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    virtual void addOperation(std::shared_ptr<Operation> operation);
    void addOperationWithBlock(std::function<void()> block);

    int maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(int count);
    bool isSuspended() const;
    void setSuspended(bool suspended);
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The operations not yet finished, in the order added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    size_t operationCount() const;
    // Cancels every operation, the waiting ones before the running ones: a
    // place a cancelled one frees never starts work that was waiting.
    virtual void cancelAllOperations();
    // Blocks until every operation added so far has finished.
    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::string name_;
};

}  // namespace fnd
