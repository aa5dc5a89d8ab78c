#pragma once

#include "support/SettingsFile.h"
#include "support/loopback/PostcardFakeService.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "postcard/service/PCAPIModel.h"
#include "postcard/session/PCConfigManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace postcard_test {

// Every result a model delivered, with the thread it came on.
class RecordingAPIDelegate : public PCAPIModelDelegate {
public:
    struct Result {
        int requestType = 0;
        bool failed = false;
        std::optional<fnd::Error> error;
        std::optional<fnd::Value> data;
        bool onMainThread = false;
    };

    void APIModelDidFinish(PCAPIModel& model, int requestType) override
    {
        results.push_back({requestType, false, std::nullopt, model.data(), fnd::Thread::isMainThread()});
    }
    void APIModelDidFinish(PCAPIModel& model, int requestType, const std::optional<fnd::Error>& error) override
    {
        results.push_back({requestType, true, error, model.data(), fnd::Thread::isMainThread()});
    }

    std::vector<Result> results;
};

// One scripted reply: its body, and a fault, status or content type.
inline testing_support::PostcardFakeService::Reply
scriptedReply(std::string body, std::string fault = {}, int status = 200, std::string contentType = "application/json")
{
    testing_support::PostcardFakeService::Reply reply;
    reply.body = std::move(body);
    reply.fault = std::move(fault);
    reply.status = status;
    reply.contentType = std::move(contentType);
    return reply;
}

inline constexpr const char* kTestApplicationKey = testing_support::PostcardFakeService::kApplicationKey;

// The fake service, the shared configuration with the application key, and
// a recording delegate.
class PostcardServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = testing_support::PostcardFakeService::start();
        config = PCConfigManager::initWithApplicationKey(kTestApplicationKey);
    }

    template <class Model = PCAPIModel>
    std::shared_ptr<Model> makeModel()
    {
        auto model = std::make_shared<Model>();
        model->setDelegate(delegate);
        return model;
    }

    // Turns the main loop until `count` results have arrived (or 20 s passed).
    bool waitForResults(size_t count, double seconds = 20)
    {
        return fnd::RunLoop::main().runUntil([&] { return delegate->results.size() >= count; }, seconds);
    }
    // Turns the main loop until `count` requests have reached the service.
    bool waitForRequests(size_t count, double seconds = 20)
    {
        return fnd::RunLoop::main().runUntil([&] { return service->requests().size() >= count; }, seconds);
    }

    std::unique_ptr<testing_support::PostcardFakeService> service;
    std::shared_ptr<PCConfigManager> config;
    std::shared_ptr<RecordingAPIDelegate> delegate = std::make_shared<RecordingAPIDelegate>();
};

}  // namespace postcard_test
