#include "network/PACScript.h"
#include "network/NetworkErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

// Names the test knows; everything else does not resolve.
class TableResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int port) override
    {
        static const std::map<std::string, std::string> kHosts = {{"intranet.corp", "10.1.2.3"},
                                                                  {"www.example.com", "93.184.216.34"}};
        auto found = kHosts.find(host);
        if (found == kHosts.end()) {
            return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost, "unknown " + host);
        }
        return std::vector<net::SocketAddress>{net::SocketAddress::ipv4(found->second, port)};
    }
};

std::string describe(const std::vector<net::ProxyEntry>& entries)
{
    std::string text;
    for (const auto& entry : entries)
        text += (text.empty() ? "" : "; ") + entry.description();
    return text;
}

fnd::Result<std::vector<net::ProxyEntry>> evaluate(const std::string& script, const std::string& url,
                                                   double limit = net::PACScript::kDefaultTimeLimitSeconds)
{
    return net::PACScript::proxiesForURL(script, *fnd::URL::parse(url), std::make_shared<TableResolver>(), limit);
}

std::string answerOf(const std::string& body) { return "function FindProxyForURL(url, host) { " + body + " }"; }

TEST(PACScriptTest, AnswersBecomeLists)
{
    const std::pair<std::string, std::string> cases[] = {
        {"return 'PROXY p.test:3128';", "HTTP p.test:3128"},
        {"return 'SOCKS s.test:1080';", "SOCKS s.test:1080"},
        {"return 'DIRECT';", "DIRECT"},
        {"return 'PROXY a:1; SOCKS5 b:2;DIRECT';", "HTTP a:1; SOCKS b:2; DIRECT"},
        {"return 'HTTPS h:443; BOGUS x:1; PROXY noport';", "HTTPS h:443"},
        {"return host == 'www.example.com' ? 'PROXY p:1' : 'DIRECT';", "HTTP p:1"},
        {"return url.indexOf('https:') == 0 ? 'DIRECT' : 'PROXY p:2';", "HTTP p:2"},
    };
    for (const auto& [body, expected] : cases) {
        auto result = evaluate(answerOf(body), "http://www.example.com/a");
        ASSERT_TRUE(result) << body << ": " << result.error().localizedDescription();
        EXPECT_EQ(describe(*result), expected) << body;
    }
}

TEST(PACScriptTest, TheStandardFunctionsWithTheInjectedResolver)
{
    const std::pair<const char*, bool> cases[] = {
        {"isPlainHostName('intranet')", true},
        {"isPlainHostName('intranet.corp')", false},
        {"dnsDomainIs('www.example.com', '.example.com')", true},
        {"dnsDomainIs('www.example.org', '.example.com')", false},
        {"localHostOrDomainIs('www', 'www.example.com')", true},
        {"localHostOrDomainIs('www.example.com', 'www.example.com')", true},
        {"localHostOrDomainIs('home', 'www.example.com')", false},
        {"isResolvable('intranet.corp')", true},
        {"isResolvable('nowhere.test')", false},
        {"dnsResolve('intranet.corp') == '10.1.2.3'", true},
        {"dnsResolve('nowhere.test') === null", true},
        {"isInNet('intranet.corp', '10.0.0.0', '255.0.0.0')", true},
        {"isInNet('www.example.com', '10.0.0.0', '255.0.0.0')", false},
        {"isInNet('192.168.1.7', '192.168.1.0', '255.255.255.0')", true},
        {"dnsDomainLevels('www.example.com') == 2", true},
        {"shExpMatch('http://home.example.com/x', '*.example.com/*')", true},
        {"shExpMatch('www.example.com', 'w?w.*')", true},
        {"shExpMatch('www.example.com', '*.org')", false},
        {"typeof myIpAddress() == 'string'", true},
        {"weekdayRange('SUN', 'SAT')", true},
        {"timeRange(0, 0, 0, 23, 59, 59)", true},
        {"dateRange(1, 31)", true},
        {"dateRange('JAN', 'DEC')", true},
        {"dateRange(1995, 2999)", true},
        {"dateRange(1995, 1996)", false},
    };
    for (const auto& [expression, expected] : cases) {
        auto result = evaluate(answerOf(std::string("return (") + expression + ") ? 'PROXY yes:1' : 'DIRECT';"),
                               "http://www.example.com/");
        ASSERT_TRUE(result) << expression << ": " << result.error().localizedDescription();
        EXPECT_EQ(describe(*result), expected ? "HTTP yes:1" : "DIRECT") << expression;
    }
}

TEST(PACScriptTest, BrokenScriptsAreErrors)
{
    const std::string cases[] = {
        "function FindProxyForURL(url, host) { return 'DIRECT'",  // syntax error
        "function FindProxyForURL(url, host) { throw new Error('no'); }",
        "var nothing = 1;",
        "function FindProxyForURL(url, host) { return 42; }",
        "function FindProxyForURL(url, host) { return 'NOTHING useful'; }",
    };
    for (const auto& script : cases) {
        auto result = evaluate(script, "http://www.example.com/");
        ASSERT_FALSE(result) << script;
        EXPECT_EQ(result.error().domain, net::kKestrovaNetworkErrorDomain);
        EXPECT_EQ(result.error().code, net::kErrorPACScript);
    }
}

TEST(PACScriptTest, ARunawayScriptIsStopped)
{
    for (const std::string& script : {answerOf("while (true) {}"), std::string("while (true) {}")}) {
        auto started = std::chrono::steady_clock::now();
        auto result = evaluate(script, "http://www.example.com/", 0.3);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, net::kErrorPACScript);
        EXPECT_NE(result.error().localizedDescription().find("stopped"), std::string::npos);
        EXPECT_LT(seconds, 5.0) << "the time limit stops it, whatever it does";
    }
}

}  // namespace
