#include "services/NumberedFileName.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace svc {

fnd::Result<std::string> claimNumberedFileName(const std::string& folder, const std::string& prefix,
                                               const std::string& suffix)
{
    constexpr int kLastNumber = 999'999;
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string path = fnd::Paths::appendingPathComponent(folder, prefix + std::to_string(n) + suffix);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST)
            return fnd::FileManager::errorForErrno(errno, path, true);
    }
    return fnd::FileManager::errorForErrno(EEXIST, fnd::Paths::appendingPathComponent(folder, prefix + "*" + suffix),
                                           true);
}

}  // namespace svc
