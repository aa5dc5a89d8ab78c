#pragma once

#include <string>

namespace services_test {

// Notices every open of one file (through inotify) while it lives, so that a
// test can show a refused path was never even opened. It notices any
// process's opens, so the file watched must be the test's own: a shared one
// (/etc/passwd) is opened by other programs at any moment.
class OpenWatch {
public:
    explicit OpenWatch(const std::string& path);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return watch_ >= 0; }
    // Whether the file was opened since the watch began (or the last call).
    bool wasOpened();

private:
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace services_test
