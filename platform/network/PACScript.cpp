#include "network/PACScript.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "network/HTTPMessage.h"
#include "network/NetworkErrors.h"
#include "network/PACPrelude.h"

#include <chrono>
#include <cstdlib>
#include <duktape.h>
#include <unistd.h>

namespace {

// What one evaluation's heap carries: its deadline and its resolver.
struct Evaluation {
    std::chrono::steady_clock::time_point deadline;
    std::shared_ptr<net::Resolver> resolver;
    bool timedOut = false;
};

}  // namespace

// Called by the interpreter every so many instructions (the hook its
// configuration names).
extern "C" int kestrova_duktape_timed_out(void* udata)
{
    auto* evaluation = static_cast<Evaluation*>(udata);
    if (!evaluation || std::chrono::steady_clock::now() < evaluation->deadline)
        return 0;
    evaluation->timedOut = true;
    return 1;
}

namespace net {

namespace {

Evaluation& evaluationOf(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<Evaluation*>(functions.udata);
}

std::optional<std::string> resolveToIPv4(Evaluation& evaluation, const std::string& host)
{
    auto addresses = evaluation.resolver->resolve(host, 0);
    if (!addresses)
        return std::nullopt;
    for (const auto& address : addresses.value()) {
        if (address.storage.ss_family == AF_INET)
            return address.numericHost();
    }
    return std::nullopt;
}

duk_ret_t dnsResolve(duk_context* ctx)
{
    std::string host = duk_safe_to_string(ctx, 0);
    auto address = resolveToIPv4(evaluationOf(ctx), host);
    if (address) {
        duk_push_string(ctx, address->c_str());
    } else {
        duk_push_null(ctx);
    }
    return 1;
}

duk_ret_t myIpAddress(duk_context* ctx)
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    auto address = resolveToIPv4(evaluationOf(ctx), name);
    duk_push_string(ctx, address ? address->c_str() : "127.0.0.1");
    return 1;
}

[[noreturn]] void fatal(void*, const char* message)
{
    // The interpreter cannot continue after this, and must not return.
    fnd::log(std::string("PAC interpreter fatal error: ") + (message ? message : "?"));
    std::abort();
}

fnd::Error scriptError(const std::string& what)
{
    return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorPACScript, "PAC script: " + what);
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
                                                              std::shared_ptr<Resolver> resolver,
                                                              double timeLimitSeconds)
{
    Evaluation evaluation;
    evaluation.resolver = resolver ? std::move(resolver) : Resolver::system();
    evaluation.deadline = std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeLimitSeconds));
    duk_context* ctx = duk_create_heap(nullptr, nullptr, nullptr, &evaluation, fatal);
    if (!ctx)
        return scriptError("cannot create an interpreter");
    struct HeapGuard {
        duk_context* ctx;
        ~HeapGuard() { duk_destroy_heap(ctx); }
    } guard{ctx};

    duk_push_c_function(ctx, dnsResolve, 1);
    duk_put_global_string(ctx, "dnsResolve");
    duk_push_c_function(ctx, myIpAddress, 0);
    duk_put_global_string(ctx, "myIpAddress");
    if (duk_peval_string(ctx, kPACPrelude) != 0)
        return scriptError(std::string("prelude: ") + duk_safe_to_string(ctx, -1));
    duk_pop(ctx);

    duk_push_lstring(ctx, scriptText.data(), scriptText.size());
    duk_push_string(ctx, "proxy.pac");
    if (duk_pcompile(ctx, 0) != 0 || duk_pcall(ctx, 0) != 0) {
        if (evaluation.timedOut)
            return scriptError("stopped after " + std::to_string(timeLimitSeconds) + " s");
        return scriptError(duk_safe_to_string(ctx, -1));
    }
    duk_pop(ctx);

    if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) {
        return scriptError("no FindProxyForURL function");
    }
    std::string absolute = url.absoluteString();
    duk_push_string(ctx, absolute.c_str());
    duk_push_string(ctx, url.host().c_str());
    if (duk_pcall(ctx, 2) != 0) {
        if (evaluation.timedOut)
            return scriptError("stopped after " + std::to_string(timeLimitSeconds) + " s");
        return scriptError(duk_safe_to_string(ctx, -1));
    }
    if (!duk_is_string(ctx, -1))
        return scriptError("FindProxyForURL did not answer a string");
    std::string answer = duk_get_string(ctx, -1);
    auto entries = parseAnswer(answer);
    if (entries.empty())
        return scriptError("no usable entry in \"" + answer.substr(0, 200) + "\"");
    return entries;
}

}  // namespace net
