#include "services/PhotoLibrary.h"

#include "graphics/ImageCodec.h"

#include "foundation/DispatchQueue.h"
#include "foundation/FileManager.h"
#include "foundation/POSIXError.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace svc {

namespace {

std::optional<std::string> realPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool isInside(const std::string& resolvedRoot, const std::string& resolvedPath)
{
    if (resolvedPath == resolvedRoot)
        return true;
    std::string prefix = resolvedRoot == "/" ? resolvedRoot : resolvedRoot + "/";
    return resolvedPath.compare(0, prefix.size(), prefix) == 0;
}

// Whether a regular file starts like an image the graphics layer decodes.
// Opened non-blocking and checked again once open, so that nothing swapped in
// after the caller's stat (a FIFO) can block the read.
bool startsLikeAPicture(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info {};
    std::array<uint8_t, 32> head{};
    ssize_t count = (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ? read(fd, head.data(), head.size()) : -1;
    close(fd);
    return count > 0 && gfx::detectImageType(std::span(head.data(), size_t(count))) != gfx::ImageType::Unknown;
}

class Scanner {
public:
    explicit Scanner(std::string root) : root_(std::move(root)), resolvedRoot_(realPath(root_).value_or(root_)) {}

    std::vector<PhotoAlbum> run()
    {
        albums_.push_back(PhotoAlbum{fnd::Paths::lastPathComponent(root_), root_, {}});
        visited_.insert(resolvedRoot_);
        scanFolder(root_, "", 0);
        for (PhotoAlbum& album : albums_) {
            std::sort(album.pictures.begin(), album.pictures.end(), [](const auto& a, const auto& b) {
                if (a.modificationDate != b.modificationDate)
                    return a.modificationDate > b.modificationDate;
                return a.name < b.name;
            });
        }
        std::sort(albums_.begin() + 1, albums_.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return std::move(albums_);
    }

private:
    // `album` is the index of the folder's album in albums_, made on its first picture.
    void scanFolder(const std::string& folder, const std::string& relative, std::optional<size_t> album)
    {
        auto names = fnd::FileManager::contentsOfDirectory(folder);
        if (!names)
            return;
        for (const std::string& name : *names) {
            if (name.empty() || name.front() == '.')
                continue;
            std::string path = fnd::Paths::appendingPathComponent(folder, name);
            struct stat info {};
            if (lstat(path.c_str(), &info) != 0)
                continue;
            if (S_ISLNK(info.st_mode)) {
                std::optional<std::string> target = realPath(path);
                if (!target || !isInside(resolvedRoot_, *target) || stat(target->c_str(), &info) != 0)
                    continue;
            }
            if (S_ISDIR(info.st_mode)) {
                std::optional<std::string> resolved = realPath(path);
                // A link back up the tree would otherwise be scanned forever.
                if (resolved && visited_.insert(*resolved).second)
                    scanFolder(path, relative.empty() ? name : relative + "/" + name, std::nullopt);
            } else if (S_ISREG(info.st_mode) && startsLikeAPicture(path)) {
                if (!album) {
                    album = albums_.size();
                    albums_.push_back(PhotoAlbum{relative, folder, {}});
                }
                albums_[*album].pictures.push_back(
                    LibraryPicture{path, name,
                                   fnd::Date::fromTimeIntervalSince1970(double(info.st_mtim.tv_sec) +
                                                                        double(info.st_mtim.tv_nsec) * 1e-9)});
            }
        }
    }

    std::string root_;
    std::string resolvedRoot_;
    std::vector<PhotoAlbum> albums_;
    std::set<std::string> visited_;
};

}  // namespace

std::string PhotoLibrary::rootPath()
{
    std::string configured = fnd::Settings::shared().path(kPhotoLibrarySettingKey);
    if (configured.empty())
        return fnd::Paths::picturesDirectory();
    // A folder that cannot be made shows as an empty library; the log says why.
    fnd::logIfFailed(fnd::FileManager::createDirectory(configured), "the photo library cannot be made");
    return configured;
}

std::vector<PhotoAlbum> PhotoLibrary::scan(const std::string& root) { return Scanner(root).run(); }

void PhotoLibrary::scanInBackground(std::string root, std::function<void(std::vector<PhotoAlbum>)> completion)
{
    fnd::DispatchQueue::global()->async([root = std::move(root), completion = std::move(completion)]() mutable {
        auto albums = std::make_shared<std::vector<PhotoAlbum>>(scan(root));
        fnd::RunLoop::main().post([albums, completion = std::move(completion)] { completion(std::move(*albums)); });
    });
}

fnd::Result<std::string> PhotoLibrary::resolvedPathInside(const std::string& root, const std::string& path)
{
    std::optional<std::string> resolvedRoot = realPath(root);
    if (!resolvedRoot)
        return fnd::posixError(errno, "photo library folder " + root);
    std::optional<std::string> resolved = realPath(path);
    if (!resolved)
        return fnd::posixError(errno, path);
    if (!isInside(*resolvedRoot, *resolved))
        return fnd::posixError(EACCES, path + " lies outside the photo library " + root);
    return *resolved;
}

}  // namespace svc
