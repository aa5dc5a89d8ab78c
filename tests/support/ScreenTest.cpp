#include "support/ScreenTest.h"

#include "foundation/Paths.h"

#include <cstdlib>

namespace testing_support {

void ScreenTest::settle()
{
    driver.runUntilIdle();
    driver.finishAnimations();
    driver.runUntilIdle();
}

ui::View* ScreenTest::viewTitled(const std::string& title)
{
    ui::View* view = driver.findByTitle(title);
    if (!view)
        ADD_FAILURE() << "no visible button or label titled \"" << title << "\"";
    return view;
}

bool ScreenTest::tapTitled(const std::string& title)
{
    ui::View* view = viewTitled(title);
    if (!view)
        return false;
    driver.tap(view);
    settle();
    return true;
}

gfx::ImageRef ScreenTest::screenshot(const std::string& name)
{
    gfx::ImageRef image = driver.render();
    const char* folder = std::getenv("KESTROVA_SCREENSHOTS");
    if (!folder || !*folder || !image)
        return image;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string(test->test_suite_name()) + "." + test->name();
    if (!name.empty())
        file += "-" + name;
    const std::string path = fnd::Paths::appendingPathComponent(folder, file + ".png");
    if (auto saved = driver.saveScreenshot(path); !saved)
        ADD_FAILURE() << "could not write " << path << ": " << saved.error().localizedDescription();
    return image;
}

}  // namespace testing_support
