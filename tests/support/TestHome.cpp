#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {
std::string& homeStorage()
{
    static std::string home;
    return home;
}
}  // namespace

void createTestHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create the test home under " + pattern);
    homeStorage() = pattern;
    setenv("KESTROVA_HOME", pattern.c_str(), 1);
}

void removeTestHome()
{
    std::error_code ignored;
    if (!homeStorage().empty())
        std::filesystem::remove_all(homeStorage(), ignored);
}

const std::string& testHome() { return homeStorage(); }

std::string fixturePath(const std::string& name)
{
    const char* root = std::getenv("KESTROVA_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/" + name;
}

std::string makeTempFolder(const std::string& prefix)
{
    std::string pattern = homeStorage() + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a folder under " + homeStorage());
    return pattern;
}

}  // namespace testing_support
