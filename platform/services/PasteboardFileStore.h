#pragma once

#include "services/PasteboardStore.h"

#include <string>

namespace svc {

// A persistent pasteboard's items in a file, so that every program sharing
// the folder sees them: an XML property list {"changeCount": n, "items":
// [{type: data}, ...]}, read again at each access and written atomically at
// each change. The file may have been written by anything: one of another
// shape reads as an empty pasteboard (logged).
class PasteboardFileStore final : public PasteboardStore {
public:
    explicit PasteboardFileStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    std::vector<PasteboardItem> items() override;
    void setItems(std::vector<PasteboardItem> items) override;
    int64_t changeCount() override;

    // Writes the items with this change count, making the file.
    void write(const std::vector<PasteboardItem>& items, int64_t changeCount);

private:
    struct Contents {
        std::vector<PasteboardItem> items;
        int64_t changeCount = 0;
    };
    Contents read();
    static std::optional<Contents> parse(const fnd::Value& plist);

    const std::string path_;
    // Orders this program's read-change-write; other programs can still
    // interleave, and the last writer wins, as with any shared clipboard.
    std::mutex mutex_;
};

}  // namespace svc
