#include "WebViewTestSupport.h"

#include "support/LogCapture.h"
#include "support/loopback/TestServers.h"

#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <unistd.h>

using webview_test::WebViewTest;

namespace {

// The test's live children whose name says they are WebKit's web processes.
std::vector<pid_t> webProcesses()
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ...": the name may hold spaces, so read after the last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        const std::string name = line.substr(line.find('(') + 1, close - line.find('(') - 1);
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid() && state != 'Z' && name.find("WebProcess") != std::string::npos)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

void signalAll(const std::vector<pid_t>& pids, int signal)
{
    for (pid_t pid : pids)
        kill(pid, signal);
}

}  // namespace

class WebViewProcessTest : public WebViewTest {};

// A web process that dies gives WebKit's termination only; the view reports
// the load under way as failed, once, and the next load starts a new process.
TEST_F(WebViewProcessTest, AKilledWebProcessFailsTheLoadOnceAndTheNextLoadWorks)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    auto silent = testing_support::PythonResponder::start("slow-reader");
    ASSERT_TRUE(silent);
    view->loadRequest(net::URLRequest(*fnd::URL::parse("http://127.0.0.1:" + std::to_string(silent->port) + "/")));
    ASSERT_TRUE(waitForCalls("start", 2));
    const auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    signalAll(processes, SIGKILL);
    ASSERT_TRUE(waitForCalls("fail", 1));
    EXPECT_EQ(delegate->calls.back(), "fail NSURLErrorDomain -1005");
    EXPECT_FALSE(view->isLoading());

    ASSERT_TRUE(load(pageURL("page2.html")));
    EXPECT_EQ(delegate->count("fail"), 1);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "Second page");
}

// A web process that hangs would leave a sign-in screen waiting for ever:
// after 30 s without progress on the loop's clock the load fails as timed
// out (logged without the page's query, which may hold a key), and no web
// process is left once the view has gone.
TEST_F(WebViewProcessTest, AStoppedWebProcessTimesTheLoadOutAndNoneOutlivesTheView)
{
    ASSERT_TRUE(load(pageURL("page1.html")));
    const auto processes = webProcesses();
    ASSERT_FALSE(processes.empty());
    signalAll(processes, SIGSTOP);
    testing_support::LogCapture log;
    view->loadRequest(net::URLRequest(*fnd::URL::parse(pageURL("page2.html") + "?t=0123456789ABCDEF")));
    driver.advance(ui::WebView::kStallTimeLimit - 1);
    EXPECT_EQ(delegate->count("fail"), 0);
    driver.advance(2);
    ASSERT_TRUE(waitForCalls("fail", 1, 10));
    EXPECT_EQ(delegate->calls.back(), "fail NSURLErrorDomain -1001");
    EXPECT_TRUE(log.contains("page2.html")) << log.text();
    EXPECT_FALSE(log.contains("0123456789ABCDEF")) << log.text();
    signalAll(processes, SIGCONT);  // whatever the view did not end, the test does not leave stopped

    ASSERT_TRUE(load(pageURL("page2.html")));
    EXPECT_EQ(delegate->count("fail"), 1);

    view->removeFromSuperview();
    view.reset();
    EXPECT_TRUE(waitFor([] { return webProcesses().empty(); }, 10));
}
