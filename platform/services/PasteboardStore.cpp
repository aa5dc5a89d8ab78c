#include "services/PasteboardStore.h"

namespace svc {

std::optional<fnd::Data> PasteboardStore::dataForType(std::string_view type)
{
    const std::vector<PasteboardItem> all = items();
    if (all.empty())
        return std::nullopt;
    auto it = all.front().find(type);
    if (it == all.front().end())
        return std::nullopt;
    return it->second;
}

std::optional<PasteboardStore::TypedData> PasteboardStore::firstDataOfTypes(std::span<const std::string_view> types)
{
    for (std::string_view type : types)
        if (auto data = dataForType(type))
            return TypedData{std::string(type), std::move(*data)};
    return std::nullopt;
}

std::vector<std::string> PasteboardStore::types()
{
    const std::vector<PasteboardItem> all = items();
    std::vector<std::string> found;
    if (!all.empty())
        for (const auto& entry : all.front())
            found.push_back(entry.first);
    return found;
}

std::vector<PasteboardItem> MemoryPasteboardStore::items()
{
    std::lock_guard lock(mutex_);
    return items_;
}

void MemoryPasteboardStore::setItems(std::vector<PasteboardItem> items)
{
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
    ++changeCount_;
}

int64_t MemoryPasteboardStore::changeCount()
{
    std::lock_guard lock(mutex_);
    return changeCount_;
}

}  // namespace svc
