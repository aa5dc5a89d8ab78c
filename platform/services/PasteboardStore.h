#pragma once

#include "foundation/Value.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// One pasteboard item: its representations, type identifier -> bytes.
using PasteboardItem = std::map<std::string, fnd::Data, std::less<>>;

// Where a pasteboard's items live: memory, a file shared between programs,
// or the desktop clipboard. Implementations are safe from any thread.
class PasteboardStore {
public:
    virtual ~PasteboardStore() = default;

    virtual std::vector<PasteboardItem> items() = 0;
    // Replaces every item and counts one change.
    virtual void setItems(std::vector<PasteboardItem> items) = 0;
    virtual int64_t changeCount() = 0;
    // The first item's bytes of `type`. Stores that can answer one type more
    // cheaply than all items override it.
    virtual std::optional<fnd::Data> dataForType(std::string_view type);

    struct TypedData {
        std::string type;
        fnd::Data data;
    };
    // The first item's bytes of the first of `types` it has. Stores that
    // must bound the time of a whole look-up override it.
    virtual std::optional<TypedData> firstDataOfTypes(std::span<const std::string_view> types);
    // The type identifiers of the first item, without its bytes.
    virtual std::vector<std::string> types();
    // Whether a look-up waits on another program (the desktop clipboard's
    // owner), so that a screen must not wait for it on the main thread.
    virtual bool asksAnotherProgram() const { return false; }
};

// Items in memory, for the life of the process.
class MemoryPasteboardStore final : public PasteboardStore {
public:
    MemoryPasteboardStore() = default;
    MemoryPasteboardStore(std::vector<PasteboardItem> items, int64_t changeCount)
        : items_(std::move(items)), changeCount_(changeCount)
    {
    }

    std::vector<PasteboardItem> items() override;
    void setItems(std::vector<PasteboardItem> items) override;
    int64_t changeCount() override;

private:
    std::mutex mutex_;
    std::vector<PasteboardItem> items_;
    int64_t changeCount_ = 0;
};

}  // namespace svc
