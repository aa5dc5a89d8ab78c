#pragma once

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

// The editor's file steps (encoding, writing, reading, decoding) run on a
// thread of their own so that the screen keeps turning; their outcome comes
// back on the main loop, to an owner that may have gone meanwhile. A step
// works only on what it was handed: the owner's fields are touched by
// `report` alone, on the main thread.
template <class Result, class Owner>
void run_file_step(std::string name, std::function<Result()> step, std::weak_ptr<Owner> owner,
                   std::function<void(Owner&, Result)> report)
{
    fnd::Thread::detach(
        [step = std::move(step), owner = std::move(owner), report = std::move(report)]() mutable {
            Result result = step();
            fnd::RunLoop::main().post(
                [owner = std::move(owner), report = std::move(report), result = std::move(result)]() mutable {
                    if (auto alive = owner.lock())
                        report(*alive, std::move(result));
                });
        },
        std::move(name));
}
