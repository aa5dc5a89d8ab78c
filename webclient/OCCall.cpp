#include "webclient/OCCall.h"

#include "webclient/OCParameterAdditions.h"

#include "foundation/Log.h"

std::shared_ptr<OCCall> OCCall::create(std::optional<fnd::URL> url, std::string method,
                                       std::vector<OCRequestParameter> parameters, Files files)
{
    return std::shared_ptr<OCCall>(
        new OCCall(std::move(url), std::move(method), std::move(parameters), std::move(files)));
}

void OCCall::start(const OCConsumer& consumer, const std::optional<OCToken>& token, const std::string& realm)
{
    ticket_.reset();
    if (!url_)
        return failAtOnce(NoURL, "The call has no URL to send to.");
    // A form carries one file; dropping the others would lose them unnoticed.
    if (files_.size() > 1)
        return failAtOnce(SeveralFiles,
                          "A call sends at most one file; this one has " + std::to_string(files_.size()) + ".");

    request_ = std::make_shared<OCMutableURLRequest>(*url_, consumer, token, realm);
    if (!method_.empty())
        request_->setHTTPMethod(method_);
    if (!parameters_.empty())
        setParameters(*request_, parameters_);
    const bool attachesFile = !files_.empty();
    if (attachesFile) {
        request_->prepare();
        const OCAttachment& file = files_.front();
        attachFileWithName(*request_, file.name, file.fileName, file.contentType, file.data);
    }
    fetcher_ = OCDataFetcher::create();
    fetcher_->fetchDataWithRequest<OCCall>(
        request_, shared_from_this(), &OCCall::fetchFinished,
        [](OCCall& call, const OCDataFetcher::Ticket& ticket, const fnd::Error& error) {
            call.fetchFailed(ticket, error);
        },
        !attachesFile);
}

void OCCall::fetchFinished(const OCDataFetcher::Ticket& ticket, const fnd::Data&)
{
    if (!ticket->didSucceed())
        return fetchFailed(ticket, std::nullopt);
    ticket_ = ticket;
    auto self = shared_from_this();  // the delegate may let go of the call
    if (didFinish_)
        didFinish_(*this, ticket->body().value_or(""));
}

void OCCall::fetchFailed(const OCDataFetcher::Ticket& ticket, const std::optional<fnd::Error>& error)
{
    const std::string body = ticket->body().value_or("");
    fnd::log("error body: " + body);
    ticket_ = ticket;
    auto self = shared_from_this();
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (auto problem = OCProblem::problemWithResponseBody(body))
        delegate->call(*this, *problem);
    else
        delegate->call(*this, error);
}

void OCCall::failAtOnce(ErrorCode code, const std::string& reason)
{
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->call(*this, std::optional<fnd::Error>(fnd::Error::make(kErrorDomain, code, reason)));
}
