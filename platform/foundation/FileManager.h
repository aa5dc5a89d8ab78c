#pragma once

#include "foundation/Date.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

enum class FileType { Regular, Directory, SymbolicLink, Other };

// What the file list and the caches need to know about an item.
struct FileAttributes {
    FileType type = FileType::Other;
    uint64_t size = 0;
    Date modificationDate;
    uint32_t posixPermissions = 0;

    // The platform's attribute dictionary: "NSFileType" (one of the
    // kFileType* strings), "NSFileSize", "NSFileModificationDate",
    // "NSFilePosixPermissions".
    Value dictionary() const;
};

// Files and folders. Every function is safe from any thread; failures come
// back as an fnd::Error in the file error domain whose description names the
// path and the system's reason.
//
// Every persistent file of the system is written through writeFileAtomically:
// readers see either the old content or the new one, never a part, even when
// the process dies or the disk fills up in the middle of the write.
class FileManager {
public:
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    static constexpr const char* kFilePathKey = "NSFilePath";
    static constexpr const char* kPOSIXErrorKey = "NSPOSIXErrorCode";
    // Error codes, as the platform numbers them.
    enum ErrorCode : int64_t {
        NoSuchFileError = 4,
        ReadUnknownError = 256,
        ReadNoPermissionError = 257,
        ReadCorruptFileError = 259,
        ReadNoSuchFileError = 260,
        WriteUnknownError = 512,
        WriteNoPermissionError = 513,
        WriteFileExistsError = 516,
        WriteOutOfSpaceError = 640,
        WriteVolumeReadOnlyError = 642,
    };

    static constexpr const char* kFileTypeKey = "NSFileType";
    static constexpr const char* kFileSizeKey = "NSFileSize";
    static constexpr const char* kFileModificationDateKey = "NSFileModificationDate";
    static constexpr const char* kFilePosixPermissionsKey = "NSFilePosixPermissions";
    static constexpr const char* kFileTypeRegular = "NSFileTypeRegular";
    static constexpr const char* kFileTypeDirectory = "NSFileTypeDirectory";
    static constexpr const char* kFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
    static constexpr const char* kFileTypeUnknown = "NSFileTypeUnknown";

    // True when something exists at the path (symbolic links followed, so a
    // dangling link does not exist); isDirectory, when given, tells whether it
    // is a folder.
    static bool fileExists(std::string_view path, bool* isDirectory = nullptr);
    static bool isDirectory(std::string_view path);

    // The names of a folder's entries (hidden ones included, "." and ".."
    // not), sorted by name so that listings are stable.
    static Result<std::vector<std::string>> contentsOfDirectory(std::string_view path);

    // Creates a folder. With intermediate folders, an existing folder is
    // success; without them, the folder must not exist and its parent must.
    // The folder itself gets `permissions` less the umask (0700 for a folder
    // of private files); intermediate ones get 0777 less the umask.
    static Result<void> createDirectory(std::string_view path, bool withIntermediateDirectories = true,
                                        unsigned permissions = 0777);

    // Removes a file, a link (not its target) or a whole folder tree. A
    // missing item is an error (NoSuchFileError).
    static Result<void> removeItem(std::string_view path);
    // The same, for an item that may already be gone: its absence is success.
    static Result<void> removeItemIfPresent(std::string_view path);

    // Moves or renames; the destination must not exist (WriteFileExistsError).
    // Works across file systems (copy, then remove the source).
    static Result<void> moveItem(std::string_view from, std::string_view to);

    // Copies a file or a folder tree; the destination must not exist.
    static Result<void> copyItem(std::string_view from, std::string_view to);

    // Attributes of the item itself (a symbolic link is not followed).
    static Result<FileAttributes> attributesOfItem(std::string_view path);

    // The whole content of a regular file (a link is followed). Anything else
    // (a folder, FIFO, device or socket) is refused as "not a regular file"
    // without blocking, and a file above maxReadFileSize() as "file too large",
    // before anything is read.
    static Result<Data> readFile(std::string_view path);
    static Result<std::string> readTextFile(std::string_view path);

    // The largest file readFile takes; settable for the whole process.
    static constexpr uint64_t kDefaultMaxReadFileSize = uint64_t(512) << 20;
    static uint64_t maxReadFileSize();
    static void setMaxReadFileSize(uint64_t bytes);

    // Replaces (or creates) the file at path with exactly these bytes:
    // a temporary file in the same folder is written, flushed to disk,
    // renamed over the target, and the folder is flushed. On any failure the
    // old file is untouched and no temporary file is left behind. An existing
    // target keeps its permission bits; a new one gets `newFilePermissions`
    // less the umask (0600 for a file of secrets: cookies, credentials, tokens).
    static Result<void> writeFileAtomically(std::string_view path, std::span<const uint8_t> bytes,
                                            unsigned newFilePermissions = 0666);
    static Result<void> writeFileAtomically(std::string_view path, std::string_view bytes,
                                            unsigned newFilePermissions = 0666);

    // Writes a new file named `prefix` + n + `suffix` in the folder, n the
    // first number from 1 whose name is free, and answers its path. The name
    // appears only with the whole content on disk: the bytes go to a
    // temporary file in the folder, as for writeFileAtomically, are flushed,
    // and the file then takes the first free name in one create-if-absent
    // step (a link or a no-replace rename). Writers at once, in this process
    // or another, never meet on one name; a file already there is never
    // touched. The folder is flushed too.
    static Result<std::string> writeNumberedFile(std::string_view folder, std::string_view prefix,
                                                 std::string_view suffix, std::span<const uint8_t> bytes,
                                                 unsigned newFilePermissions = 0666);

    // Removes from the folder the hidden temporaries of writers that died (a
    // crash or a kill in the middle of a write); those of live processes are
    // in use and stay. The application calls it at start for the folders it
    // saves numbered files to, which no later write of the same name clears.
    static void removeDeadWritersTemporaries(std::string_view folder);

    // True for the name of a write's hidden temporary (".<name>.tmp-<pid>-
    // <random>"): lists of a folder's files leave those out.
    static bool isTemporaryFileName(std::string_view name);

    // A plain (non-atomic) write, for the few files the design writes in place.
    static Result<void> writeFile(std::string_view path, std::span<const uint8_t> bytes);

    // Builds an error of the file domain for a failed system call.
    static Error errorForErrno(int error, std::string_view path, bool writing);

    // --- testing ---------------------------------------------------------
    // Points in an atomic or numbered write where a test may step in. The
    // hook gets the stage and the target path (for a numbered file, the
    // folder joined with prefix + suffix) and returns 0 to go on, or an errno
    // value to make that stage fail as if the system had reported it (ENOSPC,
    // EACCES). A hook may also stop the process there to show what a crash
    // leaves.
    enum class AtomicWriteStage {
        Create,  // before the temporary file is created
        Write,   // before the bytes are written to it
        Commit,  // the bytes are on disk; before the file is put in place
    };
    using AtomicWriteHook = std::function<int(AtomicWriteStage, const std::string& targetPath)>;
    static AtomicWriteHook setAtomicWriteHookForTesting(AtomicWriteHook hook);
    // The write normally starts from an unnamed temporary file, which a
    // crash cannot leave behind; where the file system lacks those, a named
    // hidden one (".<name>.tmp-<pid>-<random>") is used and a later write to
    // the same target clears what a dead writer left. Tests force that path.
    static void setUnnamedTemporaryFilesEnabledForTesting(bool enabled);
    // Steps into removeItem before anything is removed: the hook gets the
    // path and returns 0 to go on, or an errno value to make the removal
    // fail as if the system had refused it (EACCES, EBUSY). File modes
    // cannot stage that where tests run as root.
    using RemoveItemHook = std::function<int(const std::string& path)>;
    static RemoveItemHook setRemoveItemHookForTesting(RemoveItemHook hook);
};

}  // namespace fnd
