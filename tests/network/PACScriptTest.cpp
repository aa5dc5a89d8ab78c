#include "network/PACScript.h"
#include "network/NetworkErrors.h"
#include "network/PACShellExpression.h"

#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

// Never answers until released: a name server that has stopped. The look-up
// workers an evaluation abandons hold it while they wait, so it must be
// released by hand (see ReleasedAtEnd): its own end never comes first.
class StalledResolver final : public net::Resolver {
public:
    fnd::Result<std::vector<net::SocketAddress>> resolve(const std::string& host, int) override
    {
        std::unique_lock lock(mutex_);
        ++asked_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        return fnd::Error::make(net::kCFNetworkErrorDomain, net::kCFErrorCannotFindHost, "released " + host);
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool waitUntilAsked()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return asked_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int asked_ = 0;
    bool released_ = false;
};

// Releases a stalled resolver when a test ends, however it ends, so that the
// look-up workers it left waiting end too.
struct ReleasedAtEnd {
    StalledResolver& resolver;
    ~ReleasedAtEnd() { resolver.release(); }
};

fnd::Result<std::vector<net::ProxyEntry>> evaluate(const std::string& script, const std::string& url,
                                                   net::PACLimits limits = {},
                                                   std::shared_ptr<net::Resolver> resolver = nullptr)
{
    return net::PACScript::proxiesForURL(script, *fnd::URL::parse(url),
                                         resolver ? resolver : std::make_shared<TableResolver>(), limits);
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A script whose one function holds more distinct strings than the
// interpreter can number.
std::string manyStringsScript()
{
    std::string script = "var names = [";
    for (int i = 0; i < 70'000; ++i)
        script += "'host" + std::to_string(i) + ".example',";
    return script + "];\nfunction FindProxyForURL(url, host) { return 'DIRECT'; }";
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

// What the error says when each bound ends a script (under the limits the
// tables run with: one second, 64 MiB, 32 look-ups).
constexpr const char* kTime = "stopped after 1 s";
constexpr const char* kMemory = "stopped at its memory limit of 64 MiB";
constexpr const char* kLookups = "stopped after 32 host look-ups";
constexpr const char* kLongAnswer = "its answer is longer than 65536 bytes";
constexpr const char* kManyEntries = "its answer has more than 100 entries";
constexpr const char* kRecursion = "RangeError";

struct HostileCase {
    const char* what;
    std::string script;
    // The bounds that can end it, each as a part of the error's text. Time
    // races every other bound: which one a script meets first depends on
    // the machine's speed, so a row whose script also meets another bound
    // accepts either.
    std::vector<const char*> bounds;
    bool stalls = false;  // whether names are looked up on a name server that has stopped
};

// The ways a script can spend its time outside the interpreter's own
// instructions: built-ins that work over a whole array or string, string
// and heap work, compiles, collections; each in a loop of calls (which the
// interpreter meets only once per thousands of calls) or as one huge call.
std::vector<HostileCase> builtInCases()
{
    const std::string holes = "new Array(2147483647)";
    const std::string arrayLike = "{length: 2147483647}";
    return {
        {"joins in a loop", answerOf("for (;;) new Array(65536).join('x');"), {kTime}},
        {"joins kept as the heap grows",
         answerOf("var a = []; for (var i = 0; ; ++i) a.push(new Array(1 << 20).join('x') + i);"),
         {kTime, kMemory}},
        {"one join over holes", answerOf("return " + holes + ".join('');"), {kTime}},
        {"one join of an array-like", answerOf("return Array.prototype.join.call(" + arrayLike + ", '');"), {kTime}},
        {"joins whose stop is caught",
         answerOf("for (;;) { try { new Array(1 << 24).join(''); } catch (e) {} }"),
         {kTime}},
        {"an indexOf over holes", answerOf("return " + holes + ".indexOf(1) + '';"), {kTime}},
        {"a forEach over holes", answerOf(holes + ".forEach(function () {}); return 'DIRECT';"), {kTime}},
        {"a sort of an array-like",
         answerOf("Array.prototype.sort.call(" + arrayLike + "); return 'DIRECT';"),
         {kTime}},
        {"a reverse of an array-like",
         answerOf("Array.prototype.reverse.call(" + arrayLike + "); return 'DIRECT';"),
         {kTime}},
        {"a shift of an array-like",
         answerOf("Array.prototype.shift.call(" + arrayLike + "); return 'DIRECT';"),
         {kTime}},
        {"sorts of numbers",
         answerOf("var a = []; for (var i = 0; i < 3e5; ++i) a.push(i * 7919 % 300007); for (;;) a.sort();"),
         {kTime}},
        {"JSON of an array in a loop", answerOf("for (;;) JSON.stringify(new Array(1e6));"), {kTime}},
        {"keys of a large object",
         answerOf("var o = {}; for (var i = 0; i < 1e5; ++i) o['k' + i] = i; for (;;) Object.keys(o);"),
         {kTime}},
        {"enumerations of a large object",
         answerOf("var o = {}; for (var i = 0; i < 2e5; ++i) o['k' + i] = i; for (;;) for (var k in o) break;"),
         {kTime}},
        {"searches that never match", answerOf("var s = 'a'.repeat(1 << 24); for (;;) s.lastIndexOf('b');"), {kTime}},
        {"comparisons of long strings", answerOf("var a = 'x'.repeat(1 << 23), b = a + 'y'; for (;;) a < b;"), {kTime}},
        {"trims of a long string", answerOf("var s = ' '.repeat(1 << 23) + 'x'; for (;;) s.trim();"), {kTime}},
        {"concatenations of a long string", answerOf("var s = 'x'.repeat(1 << 23); for (;;) s + 'y';"), {kTime}},
        {"escapes of a long string", answerOf("var s = '\\u00e9'.repeat(1 << 22); for (;;) escape(s);"), {kTime}},
        {"numbers read from long texts",
         answerOf("var s = '1' + '0'.repeat(1 << 22); for (;;) parseFloat(s);"),
         {kTime}},
        {"dates read from long texts",
         answerOf("var s = '2000-01-01T00:00:00' + '0'.repeat(1 << 22); for (;;) Date.parse(s);"),
         {kTime}},
        {"regular expressions compiled in a loop",
         answerOf("var p = '(?:a|b)'.repeat(1 << 16); for (;;) new RegExp(p);"),
         {kTime}},
        {"functions compiled in a loop", answerOf("for (;;) new Function('x++;'.repeat(1 << 20));"), {kTime}},
        {"buffers allocated in a loop", answerOf("for (;;) new Uint8Array(1 << 25);"), {kTime}},
        {"buffers filled in a loop", answerOf("var b = new Buffer(1 << 25); for (;;) b.fill(1);"), {kTime}},
        {"typed arrays copied in a loop",
         answerOf("var a = new Uint8Array(1 << 24), b = new Uint8Array(1 << 24); for (;;) a.set(b);"),
         {kTime}},
        {"a full heap allocated from in a loop",
         answerOf("var a = []; try { for (;;) a.push({ n: a.length }); } catch (e) {}"
                  " for (;;) { try { a.push({}); } catch (e) {} }"),
         {kTime}},
        {"collections of a large heap",
         answerOf("var a = []; for (var i = 0; i < 3e5; ++i) a.push({}); for (;;) Duktape.gc();"),
         {kTime}},
        {"reads through a long prototype chain",
         answerOf("var o = {}; for (var i = 0; i < 9000; ++i) o = Object.create(o); for (;;) o.missing;"),
         {kTime}},
        {"a heap of long prototype chains to free",
         answerOf("var keep = []; for (var c = 0; c < 60; ++c) { var o = {};"
                  " for (var i = 0; i < 9000; ++i) o = Object.create(o); keep.push(o); } for (;;) {}"),
         {kTime}},
    };
}

// Compiling it takes most of a second, more under a sanitizer and more than
// the default 5 s on a loaded machine, so its time limit is far above that:
// the constant limit is what stops it.
TEST(PACScriptTest, AScriptPastTheConstantLimitIsExplained)
{
    net::PACLimits limits;
    limits.seconds = 120;
    auto result = evaluate(manyStringsScript(), "http://www.example.com/", limits);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().localizedDescription().find("65535 distinct constants"), std::string::npos)
        << result.error().localizedDescription();
}

// Evaluates the rows a few at a time, each on a thread of its own. The
// threads share the run, not the test's frame, so that a row that never
// ends can be reported and left behind instead of hanging the test.
struct HostileRun {
    struct Outcome {
        std::optional<fnd::Result<std::vector<net::ProxyEntry>>> result;
        std::optional<std::chrono::steady_clock::time_point> started;
        double seconds = 0;
    };

    std::vector<HostileCase> cases;
    net::PACLimits limits;
    std::shared_ptr<net::Resolver> stalled;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Outcome> outcomes;
    size_t next = 0;
    size_t finished = 0;

    static std::shared_ptr<HostileRun> start(std::vector<HostileCase> cases, net::PACLimits limits,
                                             std::shared_ptr<net::Resolver> stalled, int width)
    {
        auto run = std::make_shared<HostileRun>();
        run->cases = std::move(cases);
        run->limits = limits;
        run->stalled = std::move(stalled);
        run->outcomes.resize(run->cases.size());
        for (int i = 0; i < width; ++i)
            std::thread([run] { run->work(); }).detach();
        return run;
    }

    void work()
    {
        for (;;) {
            size_t row;
            {
                std::lock_guard lock(mutex);
                if (next == cases.size())
                    return;
                row = next++;
                outcomes[row].started = std::chrono::steady_clock::now();
                changed.notify_all();
            }
            const auto& c = cases[row];
            auto result = evaluate(c.script, "http://www.example.com/", limits, c.stalls ? stalled : nullptr);
            std::lock_guard lock(mutex);
            outcomes[row].seconds = secondsSince(*outcomes[row].started);
            outcomes[row].result = std::move(result);
            ++finished;
            changed.notify_all();
        }
    }

    // Waits until every row has ended; answers the rows still running
    // after `guard` seconds of their own, if any, without waiting for them.
    std::string waitAll(double guard)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (finished == cases.size())
                return {};
            std::string overrun;
            auto earliest = std::chrono::steady_clock::time_point::max();
            for (size_t row = 0; row < cases.size(); ++row) {
                const auto& outcome = outcomes[row];
                if (!outcome.started || outcome.result)
                    continue;
                if (secondsSince(*outcome.started) >= guard)
                    overrun += std::string(cases[row].what) + "; ";
                earliest = std::min(earliest, *outcome.started);
            }
            if (!overrun.empty())
                return overrun;
            if (earliest == std::chrono::steady_clock::time_point::max()) {
                changed.wait(lock);  // until the next row starts
                continue;
            }
            changed.wait_until(lock,
                               earliest +
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(guard)));
        }
    }
};

// Whether the error names one of the bounds.
bool namesOneOf(const std::string& error, const std::vector<const char*>& bounds)
{
    return std::any_of(bounds.begin(), bounds.end(),
                       [&](const char* bound) { return error.find(bound) != std::string::npos; });
}

// Runs the rows under `limits`, a few at a time, and checks that each ended
// with an error naming one of its bounds before `guard` seconds, the test's
// own clock being only a generous guard against "never".
void expectEachEndsAtABound(std::vector<HostileCase> rows, net::PACLimits limits, double guard)
{
    auto stalled = std::make_shared<StalledResolver>();
    const ReleasedAtEnd releasing{*stalled};

    auto run = HostileRun::start(std::move(rows), limits, stalled, 4);
    auto overrun = run->waitAll(guard);
    ASSERT_TRUE(overrun.empty()) << overrun << "still running after " << guard << " s";

    const auto& cases = run->cases;
    for (size_t row = 0; row < cases.size(); ++row) {
        const auto& c = cases[row];
        const auto& result = *run->outcomes[row].result;
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().code, net::kErrorPACScript) << c.what;
        EXPECT_TRUE(namesOneOf(result.error().localizedDescription(), c.bounds))
            << c.what << ": " << result.error().localizedDescription();
        EXPECT_LT(run->outcomes[row].seconds, guard) << c.what;
    }
}

// The scripts that meet a bound other than time, each with the bound it is
// made for. Under a time limit they race it.
std::vector<HostileCase> untimedBoundCases()
{
    return {
        {"a loop over look-ups", answerOf("for (var i = 0; ; ++i) isResolvable('h' + i + '.test');"), {kLookups}},
        {"a string doubled without end", answerOf("var s = 'x'; while (true) s += s;"), {kMemory}},
        {"objects kept without end", answerOf("var a = []; while (true) a.push({ n: a.length });"), {kMemory}},
        {"a huge repeat", answerOf("return 'x'.repeat(1e9);"), {kMemory}},
        {"a huge repeat of a pair", answerOf("return 'xy'.repeat(4e8);"), {kMemory}},
        {"a huge answer built",
         answerOf("var a = []; for (var i = 0; i < 2e6; ++i) a.push('PROXY p' + i + ':1');"
                  " return a.join('; ');"),
         {kMemory}},
        {"a long answer", answerOf("return 'DIRECT; '.repeat(100000);"), {kLongAnswer}},
        {"an answer of many entries", answerOf("return 'DIRECT;'.repeat(1000);"), {kManyEntries}},
        {"deep recursion", answerOf("function f(n) { return f(n + 1) + 1; } return f(0);"), {kRecursion}},
        {"deep recursion through natives", answerOf("function g() { return [0].map(g); } return g();"), {kRecursion}},
        {"deeply nested expressions",
         answerOf("return " + std::string(5000, '(') + "'DIRECT'" + std::string(5000, ')') + ";"),
         {kRecursion}},
    };
}

// Each hostile script ends with an error naming a bound it can meet, within
// the time limit plus a second. The rows run a few at a time, each on its
// own thread.
TEST(PACScriptTest, HostileScriptsEndWithAnErrorWithinTheBound)
{
    std::vector<HostileCase> rows = {
        {"a loop", answerOf("while (true) {}"), {kTime}},
        {"a loop at the top", "while (true) {}", {kTime}},
        {"a loop that catches the stop", answerOf("for (;;) { try { while (true) {} } catch (e) {} }"), {kTime}},
        {"a loop over stalled look-ups",
         answerOf("for (var i = 0; ; ++i) dnsResolve('h' + i + '.test');"),
         {kTime},
         true},
        {"a stalled own address", answerOf("return myIpAddress();"), {kTime}, true},
        {"a backtracking expression",
         answerOf("return /^(a+)+$/.test('a'.repeat(60) + '!') ? 'DIRECT' : 'DIRECT';"),
         {kTime}},
        {"a backtracking replace", answerOf("return 'a'.repeat(60).replace(/(a|aa)+b/g, 'x');"), {kTime}},
        {"a crafted shell expression",
         answerOf("return shExpMatch('a'.repeat(1 << 20), '*' + 'a'.repeat(1 << 16) + 'b') ? 'PROXY p:1' : 'DIRECT';"),
         {kTime}},
        {"a quadratic search",
         answerOf("return 'a'.repeat(1 << 24).indexOf('a'.repeat(1 << 22) + 'b') + '';"),
         {kTime}},
        {"a quadratic split", answerOf("return 'a'.repeat(1 << 24).split('a'.repeat(1 << 22) + 'b') + '';"), {kTime}},
    };
    for (auto row : untimedBoundCases()) {
        row.bounds.push_back(kTime);
        rows.push_back(std::move(row));
    }
    for (auto& row : builtInCases())
        rows.push_back(std::move(row));

    net::PACLimits limits;
    limits.seconds = 1;
    expectEachEndsAtABound(std::move(rows), limits, 10 * (limits.seconds + 1));
}

// Without a time limit to race, each script meets the bound it is made for:
// what the table above cannot tell apart from a script stopped in time.
TEST(PACScriptTest, WithoutATimeLimitEachScriptMeetsItsOwnBound)
{
    net::PACLimits limits;
    limits.seconds = 1e6;  // out of reach: only the test's guard below ends a script that no bound stops
    expectEachEndsAtABound(untimedBoundCases(), limits, 120);
}

TEST(PACScriptTest, ACancelledEvaluationStops)
{
    auto stalled = std::make_shared<StalledResolver>();
    const ReleasedAtEnd releasing{*stalled};
    net::PACLimits limits;
    limits.seconds = 600;  // only the cancel can end these
    for (const std::string& body : {std::string("while (true) {}"), std::string("return dnsResolve('h.test');")}) {
        std::optional<fnd::Result<std::vector<net::ProxyEntry>>> result;
        auto worker =
            fnd::Thread::create([&] { result = evaluate(answerOf(body), "http://www.example.com/", limits, stalled); });
        auto started = std::chrono::steady_clock::now();
        worker->start();
        if (body.find("dnsResolve") != std::string::npos) {
            ASSERT_TRUE(stalled->waitUntilAsked());
        }
        worker->cancel();
        worker->join();
        EXPECT_LT(secondsSince(started), 10.0) << body;
        ASSERT_TRUE(result && !*result) << body;
        EXPECT_NE(result->error().localizedDescription().find("cancelled"), std::string::npos)
            << result->error().localizedDescription();
    }
    // The abandoned look-up worker ends once the name server answers: it
    // lets go of the resolver, and nothing else of the evaluation holds it.
    stalled->release();
    EXPECT_TRUE(fnd::RunLoop::current().runUntil([&] { return stalled.use_count() == 1; }, 10))
        << "a look-up worker still waits";
}

TEST(PACScriptTest, ShellExpressions)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"www.example.com", "*.example.com", true},
        {"www.example.com", "www.example.*", true},
        {"www.example.com", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"www.example.com", "w?w.*", true},
        {"www.example.com", "w??.*", true},
        {"ww.example.com", "w??.*", false},
        {"www.example.com", "*.org", false},
        {"a.b.c", "*.*.*", true},
        {"abcabd", "*abd", true},
        {"abcab", "*abd", false},
        {"x.y", "x.?", true},
        {"1+1=2", "1+?=*", true},
        {"(a)[b]", "(?)[*]", true},
        {"h\xc3\xa9.test", "h?.test", true},
        {"aaaa", "*a*a*a*a*a", false},
        {"aaaa", "*a*a*a*a", true},
    };
    auto never = [] { return false; };
    for (const auto& [text, pattern, expected] : cases) {
        EXPECT_EQ(net::matchShellExpression(text, pattern, never),
                  expected ? net::ShellMatch::Match : net::ShellMatch::NoMatch)
            << text << " ~ " << pattern;
    }
}

}  // namespace
