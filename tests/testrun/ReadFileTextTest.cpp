// The support's reader of the files children write and of /proc: a file that
// is missing, or that fails part way through (a /proc file whose process ends
// while it is read), reads as what could be read instead of throwing out of
// the test that asked.

#include "support/ChildProcess.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using testing_support::readFileText;

TEST(ReadFileTextTest, ReadsAWholeFileAndAnUnreadableOneAsEmpty)
{
    const std::string path = testing_support::makeTempFolder("read") + "/log";
    const std::string bytes("first line\n\0second", 18);
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(readFileText(path), bytes);
    EXPECT_EQ(readFileText(path + ".missing"), "");
    // A folder opens as a file does and then fails its first read (EISDIR),
    // as a /proc file fails (ESRCH) once its process has ended.
    EXPECT_EQ(readFileText("/"), "");
}

}  // namespace
