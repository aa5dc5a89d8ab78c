#include "foundation/FileManager.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

std::string cpath(std::string_view path) { return std::string(path); }

std::mutex& hookLock()
{
    static std::mutex lock;
    return lock;
}

// The testing hooks, one slot per hook type, all behind hookLock.
template <class Hook>
Hook& hookStorage()
{
    static Hook hook;
    return hook;
}

template <class Hook>
Hook currentHook()
{
    std::lock_guard guard(hookLock());
    return hookStorage<Hook>();
}

template <class Hook>
Hook exchangeHook(Hook hook)
{
    std::lock_guard guard(hookLock());
    std::swap(hookStorage<Hook>(), hook);
    return hook;
}

std::atomic<bool> unnamedTemporariesEnabled{true};

// errno for a stage of an atomic write: what the test hook injects, else 0.
int hookResult(FileManager::AtomicWriteStage stage, const std::string& target)
{
    const FileManager::AtomicWriteHook hook = currentHook<FileManager::AtomicWriteHook>();
    return hook ? hook(stage, target) : 0;
}

FileType typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileType::Regular;
    if (S_ISDIR(mode))
        return FileType::Directory;
    if (S_ISLNK(mode))
        return FileType::SymbolicLink;
    return FileType::Other;
}

Date modificationDateOf(const struct stat& info)
{
    return Date::fromTimeIntervalSince1970(static_cast<double>(info.st_mtim.tv_sec) +
                                           static_cast<double>(info.st_mtim.tv_nsec) / 1e9);
}

int errnoOf(const std::error_code& code) { return code.category() == std::system_category() ? code.value() : EIO; }

// Hidden temporaries of a write: ".<name>.tmp-<pid>-<random>" (for a
// numbered file, <name> is the prefix and suffix without the number). The
// name never ends in the target's extension, so lists filtered by extension
// never show one.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr size_t kTemporaryRandomDigits = 12;

std::string temporaryPrefix(const std::string& name) { return "." + name + std::string(kTemporaryMarker); }

std::string temporaryName(const std::string& name)
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d-%012llx", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(generator() & 0xffffffffffffULL));
    return temporaryPrefix(name) + suffix;
}

// The writer's process id in what follows a temporary's marker
// ("<pid>-<random>"), or nothing when the text is not of that form.
std::optional<pid_t> writerOfTemporarySuffix(std::string_view rest)
{
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash > 9)
        return std::nullopt;
    const std::string_view pid = rest.substr(0, dash);
    const std::string_view random = rest.substr(dash + 1);
    if (!std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        random.size() != kTemporaryRandomDigits || !std::all_of(random.begin(), random.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// The writer of any hidden temporary, whatever its target.
std::optional<pid_t> writerOfTemporary(std::string_view entryName)
{
    const size_t marker = entryName.rfind(kTemporaryMarker);
    if (entryName.empty() || entryName.front() != '.' || marker == std::string_view::npos || marker == 0)
        return std::nullopt;
    return writerOfTemporarySuffix(entryName.substr(marker + kTemporaryMarker.size()));
}

bool writerIsDead(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries in the folder whose writer died (a crash between
// creating the temporary and putting it in place) and of which `writerOf`
// finds the writer. Temporaries of live processes are left alone: they are
// in use.
void clearDeadWritersTemporaries(int folder, const std::function<std::optional<pid_t>(std::string_view)>& writerOf)
{
    int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0)
        return;
    DIR* dir = fdopendir(scan);
    if (!dir) {
        close(scan);
        return;
    }
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::optional<pid_t> writer = writerOf(entry->d_name);
        if (writer && writerIsDead(*writer))
            stale.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& entry : stale)
        unlinkat(folder, entry.c_str(), 0);
}

// The temporaries dead writers of this one target left.
void clearDeadWritersTemporaries(int folder, const std::string& name)
{
    const std::string prefix = temporaryPrefix(name);
    clearDeadWritersTemporaries(folder, [&](std::string_view entryName) -> std::optional<pid_t> {
        if (!entryName.starts_with(prefix))
            return std::nullopt;
        return writerOfTemporarySuffix(entryName.substr(prefix.size()));
    });
}

bool writeAll(int fd, const uint8_t* bytes, size_t size, int& error)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Flushes the folder so that a new name survives a power cut too. The
// content is already in place for readers, so a folder that cannot be
// flushed is only logged.
void flushFolder(int folder, const std::string& target)
{
    if (fsync(folder) != 0 && errno != EINVAL)
        log("Could not flush the folder of " + target + ": " + std::strerror(errno));
}

// The new content of a write before it has its name: an unnamed file
// (O_TMPFILE) where the file system has them, which a crash cannot leave
// behind, else a hidden named one. Whatever is not kept under a name is
// removed when this goes.
class Temporary {
public:
    explicit Temporary(int folder) : folder_(folder) {}
    ~Temporary()
    {
        if (fd_ >= 0)
            close(fd_);
        if (!name_.empty())
            unlinkat(folder_, name_.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    // Made without a name (it may have been given a hidden one since).
    bool isUnnamed() const { return unnamed_; }

    // Creates the file for a target called `name` (`unnamed` falls back to a
    // named one where the file system has no unnamed files). 0 or the errno.
    int create(const std::string& name, unsigned permissions, bool unnamed)
    {
        if (unnamed) {
            fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
            unnamed_ = fd_ >= 0;
            if (unnamed_)
                return 0;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int tries = 0; fd_ < 0; ++tries) {
            name_ = temporaryName(name);
            fd_ = openat(folder_, name_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, permissions);
            if (fd_ < 0) {
                const int error = errno;
                name_.clear();
                if (error != EEXIST || tries > 16)
                    return error;
            }
        }
        return 0;
    }

    // Writes the bytes and flushes them to disk, stepping through the test
    // hook's Write and Commit stages. 0 or the errno.
    int fill(std::span<const uint8_t> bytes, const std::string& target)
    {
        using Stage = FileManager::AtomicWriteStage;
        if (int injected = hookResult(Stage::Write, target))
            return injected;
        int error = 0;
        if (!writeAll(fd_, bytes.data(), bytes.size(), error))
            return error;
        if (fsync(fd_) != 0)
            return errno;
        return hookResult(Stage::Commit, target);
    }

    // Gives the unnamed file the name `as` in the folder, unless something
    // already has that name (EEXIST). 0 or the errno.
    int linkUnnamedAs(const std::string& as) const
    {
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_);
        return linkat(AT_FDCWD, procPath, folder_, as.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }

    // Whether a failed linkUnnamedAs came from a missing or closed /proc, so
    // that a named temporary may still succeed.
    static bool needsNamedTemporary(int linkError)
    {
        return linkError == ENOENT || linkError == EPERM || linkError == EACCES || linkError == ENOTDIR;
    }

    // Renames the named file to `as`, unless something already has that
    // name (EEXIST). 0 or the errno.
    int renameWithoutReplacing(const std::string& as)
    {
        if (renameat2(folder_, name_.c_str(), folder_, as.c_str(), RENAME_NOREPLACE) == 0) {
            name_.clear();
            return 0;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // File systems without a no-replace rename: a link, which never
        // replaces a file, then the hidden name goes.
        if (linkat(folder_, name_.c_str(), folder_, as.c_str(), 0) != 0)
            return errno;
        unlinkat(folder_, name_.c_str(), 0);
        name_.clear();
        return 0;
    }

    // Renames the named file over `as`, replacing what is there. 0 or the errno.
    int renameOver(const std::string& as)
    {
        if (renameat(folder_, name_.c_str(), folder_, as.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

    // Closes the file (its content stays). 0 or the errno.
    int closeFile()
    {
        const int result = close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

    // Keeps the unnamed file under the hidden name `name` from now on.
    void adoptName(std::string name) { name_ = std::move(name); }

private:
    int folder_;
    int fd_ = -1;
    bool unnamed_ = false;
    std::string name_;
};

// One attempt at an atomic write. Returns 0 or the errno of the failure;
// `retryNamed` is set when the unnamed temporary could not be given a name
// (no /proc), so the caller tries again with a named one.
int atomicWriteAttempt(int folder, const std::string& target, const std::string& name, std::span<const uint8_t> bytes,
                       unsigned newFilePermissions, bool unnamed, bool& retryNamed)
{
    retryNamed = false;
    if (int injected = hookResult(FileManager::AtomicWriteStage::Create, target))
        return injected;

    // An existing target keeps its permission bits; a new one is created with
    // the caller's from the start, so a private file is never readable by
    // others, not even for a moment.
    struct stat existing {};
    bool targetExists = fstatat(folder, name.c_str(), &existing, 0) == 0;
    if (targetExists && S_ISDIR(existing.st_mode))
        return EISDIR;

    Temporary temporary(folder);
    if (int error = temporary.create(name, newFilePermissions, unnamed))
        return error;
    if (targetExists && fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
        return errno;
    if (int error = temporary.fill(bytes, target))
        return error;

    if (temporary.isUnnamed()) {
        // Give the finished file a hidden name so it can be renamed over the
        // target in one step (linking cannot replace an existing file).
        for (int tries = 0;; ++tries) {
            std::string hidden = temporaryName(name);
            const int error = temporary.linkUnnamedAs(hidden);
            if (error == 0) {
                temporary.adoptName(std::move(hidden));
                break;
            }
            if (error == EEXIST && tries < 16)
                continue;
            retryNamed = Temporary::needsNamedTemporary(error);
            return error;
        }
    }
    if (int error = temporary.closeFile())
        return error;
    if (int error = temporary.renameOver(name))
        return error;
    flushFolder(folder, target);
    return 0;
}

constexpr int kLastNumber = 999'999;

// One attempt at a numbered write, as atomicWriteAttempt; `chosen` gets the
// name the file was given.
int numberedWriteAttempt(int folder, const std::string& family, const std::string& prefix, const std::string& suffix,
                         std::span<const uint8_t> bytes, unsigned newFilePermissions, bool unnamed, bool& retryNamed,
                         std::string& chosen)
{
    retryNamed = false;
    if (int injected = hookResult(FileManager::AtomicWriteStage::Create, family))
        return injected;
    Temporary temporary(folder);
    if (int error = temporary.create(prefix + suffix, newFilePermissions, unnamed))
        return error;
    if (int error = temporary.fill(bytes, family))
        return error;
    // Each candidate is taken only if free, in one step: writers at once
    // never meet on one name, and an existing file is never touched.
    for (int n = 1; n <= kLastNumber; ++n) {
        std::string candidate = prefix + std::to_string(n) + suffix;
        const int error =
            temporary.isUnnamed() ? temporary.linkUnnamedAs(candidate) : temporary.renameWithoutReplacing(candidate);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            retryNamed = temporary.isUnnamed() && Temporary::needsNamedTemporary(error);
            return error;
        }
        chosen = std::move(candidate);
        // The content is flushed and named; closing cannot lose it.
        temporary.closeFile();
        flushFolder(folder, family);
        return 0;
    }
    return EEXIST;
}

}  // namespace

Value FileAttributes::dictionary() const
{
    const char* typeName = FileManager::kFileTypeUnknown;
    switch (type) {
    case FileType::Regular: typeName = FileManager::kFileTypeRegular; break;
    case FileType::Directory: typeName = FileManager::kFileTypeDirectory; break;
    case FileType::SymbolicLink: typeName = FileManager::kFileTypeSymbolicLink; break;
    case FileType::Other: break;
    }
    return Value::dictionary({
        {FileManager::kFileTypeKey, typeName},
        {FileManager::kFileSizeKey, static_cast<int64_t>(size)},
        {FileManager::kFileModificationDateKey, modificationDate},
        {FileManager::kFilePosixPermissionsKey, static_cast<int64_t>(posixPermissions)},
    });
}

Error FileManager::errorForErrno(int error, std::string_view path, bool writing)
{
    int64_t code = writing ? WriteUnknownError : ReadUnknownError;
    switch (error) {
    case ENOENT: code = writing ? NoSuchFileError : ReadNoSuchFileError; break;
    case EACCES:
    case EPERM: code = writing ? WriteNoPermissionError : ReadNoPermissionError; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: code = writing ? WriteOutOfSpaceError : ReadUnknownError; break;
    case EROFS: code = writing ? WriteVolumeReadOnlyError : ReadUnknownError; break;
    case EEXIST:
    case ENOTEMPTY: code = WriteFileExistsError; break;
    default: break;
    }
    std::string reason = error == ENOSPC || error == EDQUOT ? "the disk is full" : std::strerror(error);
    std::string verb = writing ? "write" : "read";
    Error result = Error::make(kErrorDomain, code, "Could not " + verb + " \"" + std::string(path) + "\": " + reason);
    result.userInfo.set(kFilePathKey, std::string(path));
    result.userInfo.set(kPOSIXErrorKey, error);
    return result;
}

bool FileManager::fileExists(std::string_view path, bool* isDirectoryOut)
{
    struct stat info {};
    if (path.empty() || stat(cpath(path).c_str(), &info) != 0) {
        if (isDirectoryOut)
            *isDirectoryOut = false;
        return false;
    }
    if (isDirectoryOut)
        *isDirectoryOut = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::isDirectory(std::string_view path)
{
    bool directory = false;
    return fileExists(path, &directory) && directory;
}

Result<std::vector<std::string>> FileManager::contentsOfDirectory(std::string_view path)
{
    DIR* dir = opendir(cpath(path).c_str());
    if (!dir)
        return errorForErrno(errno, path, false);
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    int readError = errno;
    closedir(dir);
    if (readError != 0)
        return errorForErrno(readError, path, false);
    std::sort(names.begin(), names.end());
    return names;
}

Result<void> FileManager::createDirectory(std::string_view path, bool withIntermediateDirectories, unsigned permissions)
{
    std::string p = cpath(path);
    if (p.empty())
        return errorForErrno(ENOENT, path, true);
    if (!withIntermediateDirectories) {
        if (mkdir(p.c_str(), permissions) != 0)
            return errorForErrno(errno, path, true);
        return {};
    }
    std::error_code code;
    std::filesystem::path folder = std::filesystem::path(p).lexically_normal();
    if (!folder.has_filename())  // "a/b/": the folder is "a/b"
        folder = folder.parent_path();
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, code);
    if (code)
        return errorForErrno(errnoOf(code), path, true);
    if (mkdir(p.c_str(), permissions) != 0 && errno != EEXIST)
        return errorForErrno(errno, path, true);
    if (!isDirectory(path))
        return errorForErrno(EEXIST, path, true);
    return {};
}

Result<void> FileManager::removeItem(std::string_view path)
{
    std::string p = cpath(path);
    struct stat info {};
    if (p.empty() || lstat(p.c_str(), &info) != 0)
        return errorForErrno(p.empty() ? ENOENT : errno, path, true);
    if (const auto hook = currentHook<RemoveItemHook>())
        if (const int refused = hook(p))
            return errorForErrno(refused, path, true);
    std::error_code code;
    std::filesystem::remove_all(p, code);
    if (code)
        return errorForErrno(errnoOf(code), path, true);
    return {};
}

Result<void> FileManager::removeItemIfPresent(std::string_view path)
{
    Result<void> removed = removeItem(path);
    if (!removed && removed.error().code == NoSuchFileError)
        return {};
    return removed;
}

Result<void> FileManager::moveItem(std::string_view from, std::string_view to)
{
    std::string source = cpath(from), destination = cpath(to);
    struct stat info {};
    if (lstat(source.c_str(), &info) != 0)
        return errorForErrno(errno, from, false);
    if (lstat(destination.c_str(), &info) == 0)
        return errorForErrno(EEXIST, to, true);
    // Never replace: the check above and this call cannot race into
    // overwriting a file that appeared meanwhile.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        if (rename(source.c_str(), destination.c_str()) == 0)
            return {};
        error = errno;
    }
    if (error != EXDEV)
        return errorForErrno(error, error == ENOENT ? from : to, true);
    if (auto copied = copyItem(from, to); !copied)
        return copied;
    if (auto removed = removeItem(from); !removed) {
        removeItem(to);
        return removed;
    }
    return {};
}

Result<void> FileManager::copyItem(std::string_view from, std::string_view to)
{
    std::string source = cpath(from), destination = cpath(to);
    struct stat info {};
    if (lstat(source.c_str(), &info) != 0)
        return errorForErrno(errno, from, false);
    if (lstat(destination.c_str(), &info) == 0)
        return errorForErrno(EEXIST, to, true);
    std::error_code code;
    std::filesystem::copy(source, destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          code);
    if (code) {
        // Leave nothing half-copied behind.
        std::error_code ignored;
        std::filesystem::remove_all(destination, ignored);
        return errorForErrno(errnoOf(code), to, true);
    }
    return {};
}

Result<FileAttributes> FileManager::attributesOfItem(std::string_view path)
{
    struct stat info {};
    if (path.empty() || lstat(cpath(path).c_str(), &info) != 0)
        return errorForErrno(path.empty() ? ENOENT : errno, path, false);
    FileAttributes attributes;
    attributes.type = typeOf(info.st_mode);
    attributes.size = static_cast<uint64_t>(info.st_size);
    attributes.modificationDate = modificationDateOf(info);
    attributes.posixPermissions = info.st_mode & 07777;
    return attributes;
}

namespace {

std::atomic<uint64_t> maxReadFileSize_{FileManager::kDefaultMaxReadFileSize};

// A refusal of what is at the path, in the file domain like the system's own failures.
Error readRefusal(std::string_view path, const std::string& reason)
{
    Error result = Error::make(FileManager::kErrorDomain, FileManager::ReadUnknownError,
                               "Could not read \"" + std::string(path) + "\": " + reason);
    result.userInfo.set(FileManager::kFilePathKey, std::string(path));
    return result;
}

}  // namespace

uint64_t FileManager::maxReadFileSize() { return maxReadFileSize_.load(std::memory_order_relaxed); }

void FileManager::setMaxReadFileSize(uint64_t bytes) { maxReadFileSize_.store(bytes, std::memory_order_relaxed); }

Result<Data> FileManager::readFile(std::string_view path)
{
    // Without O_NONBLOCK the open itself waits for a writer on a FIFO; the
    // flag is cleared once the descriptor is known to be a regular file.
    int fd = open(cpath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errorForErrno(errno, path, false);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        int error = errno;
        close(fd);
        return errorForErrno(error, path, false);
    }
    // Devices, FIFOs, sockets and folders have no end a reader can count on
    // (/dev/zero never ends, a FIFO may never deliver), so only regular files
    // are read; a link is followed to what it names.
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return readRefusal(path, "not a regular file");
    }
    const uint64_t limit = maxReadFileSize();
    if (uint64_t(info.st_size) > limit) {
        close(fd);
        return readRefusal(path,
                           "file too large (" + std::to_string(info.st_size) + " bytes, the limit is " +
                               std::to_string(limit) + ")");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Data bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            close(fd);
            return errorForErrno(error, path, false);
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + size_t(got) > limit) {
            close(fd);
            return readRefusal(path, "file too large (the limit is " + std::to_string(limit) + " bytes)");
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    return bytes;
}

Result<std::string> FileManager::readTextFile(std::string_view path)
{
    const Data bytes = FND_TRY(readFile(path));
    return std::string(bytes.begin(), bytes.end());
}

Result<void> FileManager::writeFileAtomically(std::string_view path, std::string_view bytes,
                                              unsigned newFilePermissions)
{
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                               newFilePermissions);
}

Result<void> FileManager::writeFileAtomically(std::string_view path, std::span<const uint8_t> bytes,
                                              unsigned newFilePermissions)
{
    std::string target = cpath(path);
    std::string name = Paths::lastPathComponent(target);
    if (target.empty() || name.empty() || name == "/" || name == "." || name == ".." || target.back() == '/')
        return errorForErrno(EISDIR, path, true);
    std::string folderPath = Paths::deletingLastPathComponent(target);
    if (folderPath.empty())
        folderPath = ".";

    int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errorForErrno(errno, path, true);
    clearDeadWritersTemporaries(folder, name);

    bool retryNamed = false;
    int error = atomicWriteAttempt(folder, target, name, bytes, newFilePermissions, unnamedTemporariesEnabled.load(),
                                   retryNamed);
    if (error != 0 && retryNamed)
        error = atomicWriteAttempt(folder, target, name, bytes, newFilePermissions, false, retryNamed);
    close(folder);
    if (error != 0)
        return errorForErrno(error, path, true);
    return {};
}

Result<std::string> FileManager::writeNumberedFile(std::string_view folderPath, std::string_view prefix,
                                                   std::string_view suffix, std::span<const uint8_t> bytes,
                                                   unsigned newFilePermissions)
{
    const std::string family = Paths::appendingPathComponent(folderPath, std::string(prefix) + std::string(suffix));
    const std::string openedPath = folderPath.empty() ? std::string(".") : std::string(folderPath);
    int folder = open(openedPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errorForErrno(errno, folderPath, true);

    std::string chosen;
    bool retryNamed = false;
    int error = numberedWriteAttempt(folder, family, std::string(prefix), std::string(suffix), bytes,
                                     newFilePermissions, unnamedTemporariesEnabled.load(), retryNamed, chosen);
    if (error != 0 && retryNamed)
        error = numberedWriteAttempt(folder, family, std::string(prefix), std::string(suffix), bytes,
                                     newFilePermissions, false, retryNamed, chosen);
    close(folder);
    if (error == EEXIST)
        return errorForErrno(
            error, Paths::appendingPathComponent(folderPath, std::string(prefix) + "*" + std::string(suffix)), true);
    if (error != 0)
        return errorForErrno(error, family, true);
    return Paths::appendingPathComponent(folderPath, chosen);
}

void FileManager::removeDeadWritersTemporaries(std::string_view folderPath)
{
    int folder = open(cpath(folderPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    clearDeadWritersTemporaries(folder, writerOfTemporary);
    close(folder);
}

bool FileManager::isTemporaryFileName(std::string_view name) { return writerOfTemporary(name).has_value(); }

Result<void> FileManager::writeFile(std::string_view path, std::span<const uint8_t> bytes)
{
    int fd = open(cpath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errorForErrno(errno, path, true);
    int error = 0;
    if (!writeAll(fd, bytes.data(), bytes.size(), error)) {
        close(fd);
        return errorForErrno(error, path, true);
    }
    if (close(fd) != 0)
        return errorForErrno(errno, path, true);
    return {};
}

FileManager::AtomicWriteHook FileManager::setAtomicWriteHookForTesting(AtomicWriteHook hook)
{
    return exchangeHook(std::move(hook));
}

FileManager::RemoveItemHook FileManager::setRemoveItemHookForTesting(RemoveItemHook hook)
{
    return exchangeHook(std::move(hook));
}

void FileManager::setUnnamedTemporaryFilesEnabledForTesting(bool enabled) { unnamedTemporariesEnabled = enabled; }

}  // namespace fnd
