#include "services/AddressBook.h"

#include "services/AddressBookVCard.h"

#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/StringUtils.h"
#include "foundation/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace svc {

namespace {

void logSkip(std::string_view fileName, std::string_view reason)
{
    fnd::log("Address book: skipped " + std::string(fileName) + ": " + std::string(reason));
}

// The file's text, or none (logged) when it is no regular file, too large or
// unreadable. Opened without blocking and checked after the open, so a FIFO
// or a file swapped in between never hangs or overruns the read.
std::optional<std::string> cardFileText(const std::string& path, std::string_view fileName)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        logSkip(fileName, std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        logSkip(fileName, "not a regular file");
    } else if (uint64_t(info.st_size) > AddressBook::kMaxFileSize) {
        logSkip(fileName, "larger than 1 MiB");
    } else {
        // One byte past the limit tells a file that grew since fstat.
        std::string bytes(AddressBook::kMaxFileSize + 1, '\0');
        size_t length = 0;
        ssize_t got = 0;
        while (length < bytes.size() && (got = ::read(fd, bytes.data() + length, bytes.size() - length)) > 0)
            length += size_t(got);
        if (got < 0)
            logSkip(fileName, std::strerror(errno));
        else if (length > AddressBook::kMaxFileSize)
            logSkip(fileName, "larger than 1 MiB");
        else
            text = bytes.substr(0, length);
    }
    close(fd);
    return text;
}

}  // namespace

std::string AddressBook::folderPath()
{
    std::string configured = fnd::Settings::shared().path(kAddressBookFolderSettingKey);
    return configured.empty() ? fnd::Paths::contactsDirectory() : configured;
}

std::vector<Person> AddressBook::read(const std::string& folder)
{
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names)
        return {};  // no folder, no people
    std::sort(names->begin(), names->end());
    std::vector<Person> people;
    for (const std::string& name : *names) {
        if (name.empty() || name.front() == '.' || !fnd::hasSuffixCaseInsensitive(name, ".vcf"))
            continue;
        std::optional<std::string> text = cardFileText(fnd::Paths::appendingPathComponent(folder, name), name);
        if (!text)
            continue;
        if (!fnd::isValidUtf8(*text)) {
            logSkip(name, "not UTF-8");
            continue;
        }
        VCardReading reading = readVCards(*text);
        for (const std::string& reason : reading.skippedCards)
            logSkip(name, reason);
        for (Person& person : reading.people) {
            person.recordID = int(people.size());
            people.push_back(std::move(person));
        }
    }
    return people;
}

void AddressBook::readInBackground(std::string folder, std::function<void(std::vector<Person>)> completion)
{
    fnd::DispatchQueue::global()->async([folder = std::move(folder), completion = std::move(completion)]() mutable {
        auto people = std::make_shared<std::vector<Person>>(read(folder));
        fnd::RunLoop::main().post([people, completion = std::move(completion)] { completion(std::move(*people)); });
    });
}

}  // namespace svc
