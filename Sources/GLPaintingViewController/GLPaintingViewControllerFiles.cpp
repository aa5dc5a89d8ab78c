// The painter screen's part of the mask files: the folders and the history
// on opening, Done's store, and the small listings nothing calls.

#include "GLPaintingViewController/GLPaintingViewController.h"

#include "GLPaintingViewController/Shared/MaskFiles.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace {

std::string undoActionsPath()
{
    return fnd::Paths::appendingPathComponent(glPaintingFolderPath(), kUndoActionsFileName);
}

}  // namespace

void GLPaintingViewController::createLocalFileSystem()
{
    for (std::string_view folder : {kSystemMasksFolderName, kUserMasksFolderName, kUserMasksLandscapeFolderName,
                                    kSystemMasksPreviewsFolderName, kUserMasksPreviewsFolderName})
        if (auto made = fnd::FileManager::createDirectory(maskFolderPath(folder)); !made)
            fnd::log("Mask painter: " + made.error().localizedDescription());

    auto& defaults = fnd::UserDefaults::standard();
    MaskUndoHistory& history = paintingView_->history();
    if (defaults.boolForKey(k_Need_To_Load_Undo)) {
        // Taken only when the list, its files and the index agree.
        isUndoLoaded_ = history.restore(undoActionsPath(), defaults.integerForKey(k_Current_Undo_Index),
                                        paintingView_->rawMaskFileLength());
        undoIndexOnEnterence_ = isUndoLoaded_ ? history.currentIndex() : 0;
    } else {
        history.discard(undoActionsPath());
        isUndoLoaded_ = false;
        undoIndexOnEnterence_ = 0;
    }
    if (!isUndoLoaded_) {
        defaults.setInteger(0, k_Current_Undo_Index);
        defaults.synchronize();
    }
    if (auto made = fnd::FileManager::createDirectory(history.folder()); !made)
        fnd::log("Mask painter: " + made.error().localizedDescription());
}

void GLPaintingViewController::storeMask()
{
    if (!paintingView_)
        return;
    MaskUndoHistory& history = paintingView_->history();
    if (!history.hasMaskStep() && !isUndoLoaded_) {
        btnClearAll(nullptr);
        return;
    }
    if (auto stored = paintingView_->saveMaskToPath(maskFilePath(MaskFile::CurrentMask)); !stored)
        fnd::log("Mask painter: the mask was not stored: " + stored.error().localizedDescription());
    auto saved = history.save(undoActionsPath());
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setInteger(history.currentIndex(), k_Current_Undo_Index);
    defaults.synchronize();
    if (!saved) {
        fnd::log("Mask painter: the undo steps were not stored: " + saved.error().localizedDescription());
        return;
    }
    // Only now that the list no longer names them may the steps trimmed from
    // the opening's history lose their files.
    history.commit();
}

std::optional<fnd::Value::Array> GLPaintingViewController::contentsOfDirectoryAtPathSorted(const std::string& path)
{
    auto names = fnd::FileManager::contentsOfDirectory(path);
    if (!names) {
        fnd::log("Error in reading files: " + names.error().localizedDescription());
        return std::nullopt;
    }
    struct Entry {
        std::string name;
        fnd::Date modified;
    };
    std::vector<Entry> entries;
    for (const auto& name : *names) {
        auto attributes = fnd::FileManager::attributesOfItem(fnd::Paths::appendingPathComponent(path, name));
        if (attributes)
            entries.push_back({name, attributes->modificationDate});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return b.modified < a.modified; });
    fnd::Value::Array sorted;
    for (const auto& entry : entries)
        sorted.push_back(fnd::Value::dictionary({{"path", entry.name}, {"lastModDate", entry.modified}}));
    return sorted;
}

void GLPaintingViewController::clearUndo()
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setBool(false, k_Need_To_Load_Undo);
    defaults.synchronize();
}

std::string GLPaintingViewController::validSaveMaskName()
{
    const auto entries = contentsOfDirectoryAtPathSorted(maskFolderPath(kUserMasksFolderName));
    return "mask" + std::to_string(entries ? entries->size() : 0) + ".msk";
}

std::string GLPaintingViewController::loadMaskNameWithIndex(int index)
{
    const auto entries = contentsOfDirectoryAtPathSorted(maskFolderPath(kUserMasksFolderName));
    if (!entries || index < 0 || size_t(index) >= entries->size())
        return {};
    return (*entries)[size_t(index)]["path"].string();
}
