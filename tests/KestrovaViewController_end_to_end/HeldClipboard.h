#pragma once

#include "services/Pasteboard.h"

#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace kestrova_test {

// A desktop clipboard whose owner answers only when the test says so.
class HeldClipboard final : public svc::PasteboardStore {
public:
    std::vector<svc::PasteboardItem> items() override
    {
        waitForTheAnswer();
        return offered_;
    }
    void setItems(std::vector<svc::PasteboardItem> /*items*/) override {}
    int64_t changeCount() override { return 0; }
    bool asksAnotherProgram() const override { return true; }
    void answer(std::vector<svc::PasteboardItem> items)
    {
        offered_ = std::move(items);
        promise_.set_value();
    }

private:
    // Bounded, so that a screen that waits for the answer fails its test
    // rather than hanging it.
    void waitForTheAnswer() { answered_.wait_for(std::chrono::seconds(10)); }

    std::vector<svc::PasteboardItem> offered_;
    std::promise<void> promise_;
    std::shared_future<void> answered_ = promise_.get_future().share();
};

}  // namespace kestrova_test
