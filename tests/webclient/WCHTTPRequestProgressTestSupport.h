#pragma once

#include "WCHTTPRequestBodyTestSupport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wc_request_test {

// What a scripted stream answers.
struct ScriptedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> fields;
    fnd::Data body;
    size_t largestRead = 400;  // the most one event brings, so a body comes in several chunks
};

// A stream without a network, played on the loop it is scheduled on: once
// opened, its steps run one per turn (a test moves the count of body bytes
// sent and runs the status check there); then it fails with `failure`, or
// gives its response a chunk per event and ends.
class ScriptedStream final : public WCReadStream, public std::enable_shared_from_this<ScriptedStream> {
public:
    using Step = std::function<void(ScriptedStream&)>;
    ScriptedStream(ScriptedResponse response, std::vector<Step> steps = {},
                   std::optional<fnd::Error> failure = std::nullopt);

    void setBodyBytesWritten(uint64_t count) { written_ = count; }
    // Runs between two chunks of the response (a status check, say).
    void setBetweenChunks(Step step) { betweenChunks_ = std::move(step); }

    void setValidatesCertificateChain(bool) override {}
    void setShouldPersistConnection(bool) override {}
    void setConnectionID(int64_t) override {}
    void setProxy(net::ProxyEntry) override {}
    void setClient(unsigned, Client client) override { client_ = std::move(client); }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override;
    void unscheduleFromRunLoop(fnd::RunLoop&, std::string_view) override {}
    bool open() override;
    bool hasBytesAvailable() const override;
    ssize_t read(uint8_t* buffer, size_t size) override;
    std::optional<fnd::Error> error() const override { return playedFailure_; }
    std::optional<net::HTTPMessage> responseHeader() const override;
    uint64_t bodyBytesWritten() const override { return written_; }
    void close() override { client_ = nullptr; }

private:
    void postNext();
    void next();

    ScriptedResponse response_;
    std::vector<Step> steps_;
    Step betweenChunks_;
    std::optional<fnd::Error> failure_;
    std::optional<fnd::Error> playedFailure_;
    size_t nextStep_ = 0;
    size_t offset_ = 0;
    size_t arrived_ = 0;  // the end of the bytes the events so far have brought
    uint64_t written_ = 0;
    bool answering_ = false;
    Client client_;
    std::weak_ptr<fnd::RunLoop> loop_;
    std::string mode_;
};

// Hands the engine these streams, one per attempt, in order.
WCReadStreamFactory scriptedStreams(std::vector<std::shared_ptr<ScriptedStream>> streams);

// Notes every progress message a receiver gets, as "<name> <what> <value>",
// in one list that several receivers may share.
class ProgressLog final : public WCProgressDelegate, public WCHTTPRequestDelegate {
public:
    explicit ProgressLog(std::string name, std::shared_ptr<std::vector<std::string>> lines = nullptr);

    void setProgress(float progress) override;
    void requestDidReceiveBytes(WCHTTPRequest&, int64_t bytes) override { add("received", bytes); }
    void requestDidSendBytes(WCHTTPRequest&, int64_t bytes) override { add("sent", bytes); }
    void requestIncrementDownloadSizeBy(WCHTTPRequest&, int64_t bytes) override { add("download-size", bytes); }
    void requestIncrementUploadSizeBy(WCHTTPRequest&, int64_t bytes) override { add("upload-size", bytes); }

    const std::vector<std::string>& lines() const { return *lines_; }
    // The sum of the amounts of one kind of message ("received", ...).
    int64_t total(const std::string& what) const;
    // The last fraction this receiver was given (-1 before any).
    float lastProgress() const { return lastProgress_; }
    bool allOnMainThread() const { return allOnMainThread_; }

private:
    void add(const std::string& what, int64_t amount);
    void note(std::string line);

    std::string name_;
    std::shared_ptr<std::vector<std::string>> lines_;
    float lastProgress_ = -1;
    bool allOnMainThread_ = true;
};

}  // namespace wc_request_test
