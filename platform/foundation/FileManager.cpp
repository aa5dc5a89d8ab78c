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

// Hidden temporaries of an atomic write: ".<name>.tmp-<pid>-<random>". The
// name never ends in the target's extension, so lists filtered by extension
// never show one.
std::string temporaryPrefix(const std::string& name) { return "." + name + ".tmp-"; }

std::string temporaryName(const std::string& name)
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%d-%012llx", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(generator() & 0xffffffffffffULL));
    return temporaryPrefix(name) + suffix;
}

// Removes the temporaries that writers of this target left when they died
// (a crash between putting the temporary in place and renaming it).
// Temporaries of live processes are left alone: they are in use.
void removeDeadWritersTemporaries(int folder, const std::string& name)
{
    int scan = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0)
        return;
    DIR* dir = fdopendir(scan);
    if (!dir) {
        close(scan);
        return;
    }
    const std::string prefix = temporaryPrefix(name);
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName(entry->d_name);
        if (entryName.size() <= prefix.size() || entryName.substr(0, prefix.size()) != prefix)
            continue;
        std::string_view rest = entryName.substr(prefix.size());
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash == 0)
            continue;
        std::string pidText(rest.substr(0, dash));
        if (!std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            pidText.size() > 9)
            continue;
        pid_t pid = static_cast<pid_t>(std::stol(pidText));
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            stale.emplace_back(entryName);
    }
    closedir(dir);
    for (const std::string& entry : stale)
        unlinkat(folder, entry.c_str(), 0);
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

// One attempt at an atomic write. Returns 0 or the errno of the failure;
// `retryNamed` is set when the unnamed temporary could not be given a name
// (no /proc), so the caller tries again with a named one.
int atomicWriteAttempt(int folder, const std::string& target, const std::string& name, std::span<const uint8_t> bytes,
                       unsigned newFilePermissions, bool unnamed, bool& retryNamed)
{
    using Stage = FileManager::AtomicWriteStage;
    retryNamed = false;
    if (int injected = hookResult(Stage::Create, target))
        return injected;

    // An existing target keeps its permission bits; a new one is created with
    // the caller's from the start, so a private file is never readable by
    // others, not even for a moment.
    struct stat existing {};
    bool targetExists = fstatat(folder, name.c_str(), &existing, 0) == 0;
    if (targetExists && S_ISDIR(existing.st_mode))
        return EISDIR;

    std::string tempName;
    int fd = -1;
    if (unnamed) {
        fd = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, newFilePermissions);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        if (fd < 0)
            unnamed = false;
    }
    if (!unnamed) {
        for (int tries = 0; fd < 0; ++tries) {
            tempName = temporaryName(name);
            fd = openat(folder, tempName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW,
                        newFilePermissions);
            if (fd < 0 && (errno != EEXIST || tries > 16))
                return errno;
        }
    }

    auto fail = [&](int error) {
        if (fd >= 0)
            close(fd);
        if (!tempName.empty())
            unlinkat(folder, tempName.c_str(), 0);
        return error;
    };

    if (targetExists && fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(errno);
    if (int injected = hookResult(Stage::Write, target))
        return fail(injected);
    int error = 0;
    if (!writeAll(fd, bytes.data(), bytes.size(), error))
        return fail(error);
    if (fsync(fd) != 0)
        return fail(errno);
    if (int injected = hookResult(Stage::Commit, target))
        return fail(injected);

    if (unnamed) {
        // Give the finished file a hidden name so it can be renamed over the
        // target in one step (linking cannot replace an existing file).
        char procPath[64];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
        for (int tries = 0;; ++tries) {
            tempName = temporaryName(name);
            if (linkat(AT_FDCWD, procPath, folder, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            int linkError = errno;
            tempName.clear();
            if (linkError == EEXIST && tries < 16)
                continue;
            if (linkError == ENOENT || linkError == EPERM || linkError == EACCES || linkError == ENOTDIR) {
                retryNamed = true;
                close(fd);
                return linkError;
            }
            return fail(linkError);
        }
    }
    if (close(fd) != 0) {
        fd = -1;
        return fail(errno);
    }
    fd = -1;
    if (renameat(folder, tempName.c_str(), folder, name.c_str()) != 0)
        return fail(errno);
    tempName.clear();
    // The new name must survive a power cut too; the content is already in
    // place for readers, so a folder that cannot be flushed is only logged.
    if (fsync(folder) != 0 && errno != EINVAL)
        log("Could not flush the folder of " + target + ": " + std::strerror(errno));
    return 0;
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
    removeDeadWritersTemporaries(folder, name);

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
