#include "network/PACScript.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "network/HTTPMessage.h"
#include "network/NetworkErrors.h"
#include "network/PACLookups.h"
#include "network/PACPrelude.h"
#include "network/PACShellExpression.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <duktape.h>
#include <unistd.h>

namespace {

// One evaluation: its budget, look-ups and inputs, and what it found. The
// interpreter's heap carries it (the user data of its allocator and of its
// interrupt check).
struct Evaluation {
    Evaluation(const net::PACLimits& limits, std::shared_ptr<net::Resolver> resolver, std::string_view scriptText,
               const fnd::URL& target)
        : budget(limits), lookups(std::move(resolver), budget), script(scriptText), url(target.absoluteString()),
          host(target.host())
    {
    }

    net::PACBudget budget;
    net::PACLookups lookups;
    std::string_view script;
    std::string url;
    std::string host;

    std::string answer;
    std::string failure;  // the interpreter's message when the script failed
};

Evaluation& evaluationOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<Evaluation*>(functions.udata);
}

}  // namespace

// Called by the interpreter every so many instructions, and by its regular
// expression matcher every so many steps (the hook its configuration names).
extern "C" int kestrova_duktape_timed_out(void* udata)
{
    auto* evaluation = static_cast<Evaluation*>(udata);
    return evaluation && evaluation->budget.spent() ? 1 : 0;
}

namespace net {

namespace {

void* allocate(void* udata, duk_size_t size) { return static_cast<Evaluation*>(udata)->budget.allocate(size); }
void* reallocate(void* udata, void* block, duk_size_t size)
{
    return static_cast<Evaluation*>(udata)->budget.reallocate(block, size);
}
void release(void* udata, void* block) { static_cast<Evaluation*>(udata)->budget.release(block); }

[[noreturn]] void fatal(void*, const char* message)
{
    // The interpreter cannot continue after this, and must not return.
    // Everything runs inside a protected call, so this means a fault of ours.
    fnd::log(std::string("PAC interpreter fatal error: ") + (message ? message : "?"));
    std::abort();
}

// The natives below unwind by longjmp when the interpreter throws, so no
// C++ object may be alive in their own frames: the C++ work happens in the
// helpers, whose objects are gone by the time they return.

PACLookups::Status lookUpInto(duk_context* ctx, const char* host, char (&address)[INET_ADDRSTRLEN])
{
    auto answer = evaluationOf(ctx).lookups.ipv4AddressOf(host);
    if (answer.status == PACLookups::Status::Address)
        snprintf(address, sizeof address, "%s", answer.address.c_str());
    return answer.status;
}

duk_ret_t dnsResolve(duk_context* ctx)
{
    const char* host = duk_safe_to_string(ctx, 0);
    char address[INET_ADDRSTRLEN];
    switch (lookUpInto(ctx, host, address)) {
    case PACLookups::Status::Address: duk_push_string(ctx, address); return 1;
    case PACLookups::Status::NoAddress: duk_push_null(ctx); return 1;
    case PACLookups::Status::Stopped: break;
    }
    return DUK_RET_RANGE_ERROR;
}

duk_ret_t myIpAddress(duk_context* ctx)
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    char address[INET_ADDRSTRLEN];
    switch (lookUpInto(ctx, name, address)) {
    case PACLookups::Status::Address: duk_push_string(ctx, address); return 1;
    case PACLookups::Status::NoAddress: duk_push_string(ctx, "127.0.0.1"); return 1;
    case PACLookups::Status::Stopped: break;
    }
    return DUK_RET_RANGE_ERROR;
}

ShellMatch matchIn(duk_context* ctx, const char* text, size_t textLength, const char* pattern, size_t patternLength)
{
    auto& budget = evaluationOf(ctx).budget;
    return matchShellExpression({text, textLength}, {pattern, patternLength}, [&] { return budget.spent(); });
}

duk_ret_t shExpMatch(duk_context* ctx)
{
    duk_size_t textLength = 0, patternLength = 0;
    const char* text = duk_safe_to_lstring(ctx, 0, &textLength);
    const char* pattern = duk_safe_to_lstring(ctx, 1, &patternLength);
    ShellMatch match = matchIn(ctx, text, textLength, pattern, patternLength);
    if (match == ShellMatch::Stopped)
        return DUK_RET_RANGE_ERROR;
    duk_push_boolean(ctx, match == ShellMatch::Match);
    return 1;
}

void keepFailure(duk_context* ctx, Evaluation& evaluation)
{
    duk_size_t length = 0;
    const char* message = duk_safe_to_lstring(ctx, -1, &length);
    evaluation.failure.assign(message, length);
}

// The script's own part: prelude, script, FindProxyForURL; its answer left
// on the stack. Throws (to the protected call around it) when any fails.
duk_ret_t runScript(duk_context* ctx, void*)
{
    Evaluation& evaluation = evaluationOf(ctx);
    duk_push_c_function(ctx, dnsResolve, 1);
    duk_put_global_string(ctx, "dnsResolve");
    duk_push_c_function(ctx, myIpAddress, 0);
    duk_put_global_string(ctx, "myIpAddress");
    duk_push_c_function(ctx, shExpMatch, 2);
    duk_put_global_string(ctx, "shExpMatch");
    duk_eval_string_noresult(ctx, kPACPrelude);

    duk_push_lstring(ctx, evaluation.script.data(), evaluation.script.size());
    duk_push_string(ctx, "proxy.pac");
    duk_compile(ctx, 0);
    duk_call(ctx, 0);
    duk_pop(ctx);

    if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "no FindProxyForURL function");
    duk_push_string(ctx, evaluation.url.c_str());
    duk_push_string(ctx, evaluation.host.c_str());
    duk_call(ctx, 2);
    if (!duk_is_string(ctx, -1))
        return duk_error(ctx, DUK_ERR_TYPE_ERROR, "FindProxyForURL did not answer a string");
    return 1;
}

// Runs the script and keeps its answer or its failure, the interpreter's
// values turned into ours while still inside a protected call: reading them
// can need memory, which a script at its heap limit may have used up.
duk_ret_t runAndKeep(duk_context* ctx, void*)
{
    Evaluation& evaluation = evaluationOf(ctx);
    if (duk_safe_call(ctx, runScript, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        keepFailure(ctx, evaluation);
        return 0;
    }
    duk_size_t length = 0;
    const char* answer = duk_get_lstring(ctx, -1, &length);
    if (length > evaluation.budget.limits().answerBytes) {
        evaluation.failure =
            "its answer is longer than " + std::to_string(evaluation.budget.limits().answerBytes) + " bytes";
        return 0;
    }
    evaluation.answer.assign(answer, length);
    return 0;
}

fnd::Error scriptError(const std::string& what)
{
    return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorPACScript, "PAC script: " + what);
}

// The interpreter's own words for the limit most real scripts meet.
std::string explainFailure(const std::string& failure)
{
    if (failure.find("const limit") != std::string::npos)
        return failure + " (one function of the script holds more than 65535 distinct constants)";
    return failure;
}

}  // namespace

std::vector<ProxyEntry> PACScript::parseAnswer(std::string_view answer)
{
    std::vector<ProxyEntry> entries;
    while (!answer.empty()) {
        auto semicolon = answer.find(';');
        std::string_view item = fnd::trimSpacesAndTabs(answer.substr(0, semicolon));
        answer = semicolon == std::string_view::npos ? std::string_view{} : answer.substr(semicolon + 1);
        auto space = item.find(' ');
        std::string_view kind = item.substr(0, space);
        std::string_view where =
            space == std::string_view::npos ? std::string_view{} : fnd::trimSpacesAndTabs(item.substr(space));
        if (equalsIgnoringASCIICase(kind, "DIRECT")) {
            entries.push_back(ProxyEntry::direct());
            continue;
        }
        ProxyType type;
        if (equalsIgnoringASCIICase(kind, "PROXY") || equalsIgnoringASCIICase(kind, "HTTP")) {
            type = ProxyType::HTTP;
        } else if (equalsIgnoringASCIICase(kind, "HTTPS")) {
            type = ProxyType::HTTPS;
        } else if (equalsIgnoringASCIICase(kind, "SOCKS") || equalsIgnoringASCIICase(kind, "SOCKS5")) {
            type = ProxyType::SOCKS;
        } else {
            continue;
        }
        auto url = fnd::URL::parse("//" + std::string(where));
        if (!url || url->host().empty() || !url->port())
            continue;
        entries.push_back({type, url->host(), *url->port(), std::nullopt});
    }
    return entries;
}

fnd::Result<std::vector<ProxyEntry>> PACScript::proxiesForURL(std::string_view scriptText, const fnd::URL& url,
                                                              std::shared_ptr<Resolver> resolver, PACLimits limits)
{
    Evaluation evaluation(limits, resolver ? std::move(resolver) : Resolver::system(), scriptText, url);
    duk_context* ctx = duk_create_heap(allocate, reallocate, release, &evaluation, fatal);
    if (!ctx) {
        // Stopped while the interpreter was being set up (its request was
        // cancelled), or out of memory.
        std::string stopped = evaluation.budget.stopDescription();
        return scriptError(stopped.empty() ? "cannot create an interpreter" : stopped);
    }
    duk_int_t ran = duk_safe_call(ctx, runAndKeep, nullptr, 0, 1);
    duk_destroy_heap(ctx);

    std::string stopped = evaluation.budget.stopDescription();
    if (!stopped.empty() && (ran != DUK_EXEC_SUCCESS || !evaluation.failure.empty()))
        return scriptError(stopped);
    if (ran != DUK_EXEC_SUCCESS)
        return scriptError("the interpreter failed");
    if (!evaluation.failure.empty())
        return scriptError(explainFailure(evaluation.failure));
    auto entries = parseAnswer(evaluation.answer);
    if (entries.empty())
        return scriptError("no usable entry in \"" + evaluation.answer.substr(0, 200) + "\"");
    if (entries.size() > limits.answerEntries)
        return scriptError("its answer has more than " + std::to_string(limits.answerEntries) + " entries");
    return entries;
}

}  // namespace net
