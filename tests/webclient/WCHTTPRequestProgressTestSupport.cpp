#include "WCHTTPRequestProgressTestSupport.h"

#include "network/HTTPReadStream.h"

#include <algorithm>
#include <cstdio>

namespace wc_request_test {

ScriptedStream::ScriptedStream(ScriptedResponse response, std::vector<Step> steps, std::optional<fnd::Error> failure)
    : response_(std::move(response)), steps_(std::move(steps)), failure_(std::move(failure))
{
}

void ScriptedStream::scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode)
{
    loop_ = loop.shared_from_this();
    mode_ = mode;
}

bool ScriptedStream::open()
{
    postNext();
    return true;
}

void ScriptedStream::postNext()
{
    std::weak_ptr<ScriptedStream> weak = shared_from_this();
    if (auto loop = loop_.lock())
        loop->post(
            [weak] {
                if (auto stream = weak.lock(); stream && stream->client_)
                    stream->next();
            },
            mode_);
}

void ScriptedStream::next()
{
    if (nextStep_ < steps_.size()) {
        steps_[nextStep_++](*this);
        postNext();
        return;
    }
    if (failure_) {
        playedFailure_ = failure_;
        client_(net::kStreamEventErrorOccurred);
        return;
    }
    answering_ = true;
    if (betweenChunks_ && offset_ > 0 && offset_ < response_.body.size())
        betweenChunks_(*this);
    const bool more = offset_ < response_.body.size();
    arrived_ = std::min(offset_ + response_.largestRead, response_.body.size());
    client_(more ? net::kStreamEventHasBytesAvailable : net::kStreamEventEndEncountered);
    if (more)
        postNext();
}

bool ScriptedStream::hasBytesAvailable() const { return answering_ && offset_ < arrived_; }

ssize_t ScriptedStream::read(uint8_t* buffer, size_t size)
{
    const size_t count = std::min(size, arrived_ - offset_);
    std::copy_n(response_.body.begin() + static_cast<ptrdiff_t>(offset_), count, buffer);
    offset_ += count;
    return static_cast<ssize_t>(count);
}

std::optional<net::HTTPMessage> ScriptedStream::responseHeader() const
{
    if (!answering_)
        return std::nullopt;
    auto header = net::HTTPMessage::response();
    header.setStatus(std::string(net::kHTTPVersion1_1), response_.status,
                     "HTTP/1.1 " + std::to_string(response_.status) + " Scripted");
    header.setHeaderField("Connection", "close");
    for (const auto& [name, value] : response_.fields)
        header.setHeaderField(name, value);
    header.setHeaderComplete(true);
    return header;
}

WCReadStreamFactory scriptedStreams(std::vector<std::shared_ptr<ScriptedStream>> streams)
{
    auto left = std::make_shared<std::vector<std::shared_ptr<ScriptedStream>>>(std::move(streams));
    return [left](net::HTTPMessage, std::unique_ptr<fnd::InputStream>) -> std::shared_ptr<WCReadStream> {
        if (left->empty())
            return nullptr;
        auto stream = left->front();
        left->erase(left->begin());
        return stream;
    };
}

ProgressLog::ProgressLog(std::string name, std::shared_ptr<std::vector<std::string>> lines)
    : name_(std::move(name)), lines_(lines ? std::move(lines) : std::make_shared<std::vector<std::string>>())
{
}

void ProgressLog::setProgress(float progress)
{
    lastProgress_ = progress;
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(progress));
    note("progress " + std::string(text));
}

void ProgressLog::add(const std::string& what, int64_t amount) { note(what + " " + std::to_string(amount)); }

void ProgressLog::note(std::string line)
{
    allOnMainThread_ = allOnMainThread_ && fnd::Thread::isMainThread();
    lines_->push_back(name_ + " " + std::move(line));
}

int64_t ProgressLog::total(const std::string& what) const
{
    const std::string prefix = name_ + " " + what + " ";
    int64_t sum = 0;
    for (const auto& line : *lines_)
        if (line.starts_with(prefix))
            sum += std::stoll(line.substr(prefix.size()));
    return sum;
}

}  // namespace wc_request_test
