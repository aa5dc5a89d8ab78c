#pragma once

#include "support/TestHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace share_test {

// The XDG data folders of a test: only its own applications.
class TestDesktop {
public:
    TestDesktop() : root_(testing_support::makeTempFolder("desktop"))
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        std::filesystem::create_directories(root_ + "/home/applications");
        std::filesystem::create_directories(root_ + "/system");
        setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root_ + "/system").c_str(), 1);
    }
    ~TestDesktop()
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }
    // An application whose script writes the file it is given into `record()`.
    void addRecorder(const std::string& id, const std::string& name, const std::string& keys)
    {
        const std::string script = root_ + "/" + id + ".sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << record() << ".tmp\" && mv \"" << record()
                              << ".tmp\" \"" << record() << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream(root_ + "/home/applications/" + id)
            << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << script << " %f\n"
            << keys << "\n";
    }
    std::string record() const { return root_ + "/received"; }

private:
    std::string root_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace share_test
