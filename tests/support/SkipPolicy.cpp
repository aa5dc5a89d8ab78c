#include "support/SkipPolicy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace testing_support {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A skip's message as one line: GoogleTest may put the user's text on a line
// of its own.
std::string oneLine(std::string_view message)
{
    std::string line;
    for (char c : trimmed(message)) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else
            line += c;
    }
    return line.empty() ? "(no reason given)" : line;
}

std::string skipReason(const testing::TestResult& result)
{
    for (int i = 0; i < result.total_part_count(); ++i)
        if (result.GetTestPartResult(i).skipped())
            return oneLine(result.GetTestPartResult(i).message());
    return oneLine("");
}

bool runIsCIs()
{
    const char* ci = std::getenv("KESTROVA_CI_TESTS");
    return ci && std::string_view(ci) == "1";
}

std::string allowedSkipsPath()
{
    if (const char* path = std::getenv("KESTROVA_ALLOWED_SKIPS"))
        return path;
    return KESTROVA_ALLOWED_SKIPS_FILE;
}

// Appends the lines in one write, so that processes ctest runs side by side
// never interleave within a line.
void appendToLog(const std::string& path, const std::string& lines)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, lines.data(), lines.size()) != ssize_t(lines.size()))
        std::fprintf(stderr, "cannot append the skipped tests to %s\n", path.c_str());
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

AllowedSkips readAllowedSkips(const std::string& path)
{
    AllowedSkips allowed;
    std::ifstream in(path);
    if (!in) {
        allowed.error = "cannot read the allowed skips in " + path;
        return allowed;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        const size_t nameEnd = text.find_first_of(kBlanks);
        const std::string_view reason = nameEnd == std::string_view::npos ? "" : trimmed(text.substr(nameEnd));
        if (reason.empty()) {
            allowed.error = path + ", line " + std::to_string(number) + ": \"" + std::string(text) +
                "\" has no reason; a skip is allowed only with the reason CI cannot run it";
            return allowed;
        }
        allowed.reasons.emplace(std::string(text.substr(0, nameEnd)), std::string(reason));
    }
    return allowed;
}

std::vector<SkippedTest> skippedTests()
{
    std::vector<SkippedTest> skipped;
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    for (int s = 0; s < run.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *run.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.should_run() && test.result()->Skipped())
                skipped.push_back({std::string(suite.name()) + "." + test.name(), skipReason(*test.result())});
        }
    }
    return skipped;
}

int judgeSkips(int result, const std::vector<SkippedTest>& skipped, std::string_view program)
{
    if (skipped.empty())
        return result;
    const bool ci = runIsCIs();
    AllowedSkips allowed;
    if (ci) {
        allowed = readAllowedSkips(allowedSkipsPath());
        if (allowed.error) {
            std::fprintf(stderr, "%s\n", allowed.error->c_str());
            result = 1;
        }
    }
    std::string log;
    for (const SkippedTest& test : skipped) {
        const bool forbidden = ci && !allowed.reasons.contains(test.name);
        log += std::string(program) + " " + test.name + ": " + test.reason +
            (forbidden ? "  [FAILED: not in the allowed skips]" : "") + "\n";
        if (forbidden) {
            std::fprintf(stderr, "[  FAILED  ] %s skipped (%s), and CI's run allows only the skips listed in %s\n",
                         test.name.c_str(), test.reason.c_str(), allowedSkipsPath().c_str());
            result = 1;
        }
    }
    if (const char* path = std::getenv("KESTROVA_SKIP_LOG"); path && *path)
        appendToLog(path, log);
    return result;
}

}  // namespace testing_support
