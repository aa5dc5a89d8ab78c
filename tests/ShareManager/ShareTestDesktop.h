#pragma once

#include "support/ScopedEnvironment.h"
#include "support/TestHome.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace share_test {

// The XDG data folders of a test: only its own applications.
class TestDesktop {
public:
    TestDesktop()
        : root_(testing_support::makeTempFolder("desktop")), dataHome_("XDG_DATA_HOME", root_ + "/home"),
          dataFolders_("XDG_DATA_DIRS", root_ + "/system")
    {
        std::filesystem::create_directories(root_ + "/home/applications");
        std::filesystem::create_directories(root_ + "/system");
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
    testing_support::ScopedEnvironment dataHome_;
    testing_support::ScopedEnvironment dataFolders_;
};

}  // namespace share_test
