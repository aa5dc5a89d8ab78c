#include "services/PasteboardFileStore.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/PropertyList.h"

namespace svc {

namespace {

constexpr std::string_view kItemsKey = "items";
constexpr std::string_view kChangeCountKey = "changeCount";

}  // namespace

PasteboardFileStore::Contents PasteboardFileStore::read()
{
    if (!fnd::FileManager::fileExists(path_))
        return {};
    auto plist = fnd::PropertyList::propertyListWithContentsOfFile(path_);
    if (!plist) {
        fnd::log("pasteboard: " + path_ + " is not a property list (" + plist.error().localizedDescription() +
                 "); reading it as empty");
        return {};
    }
    if (auto contents = parse(*plist))
        return *contents;
    fnd::log("pasteboard: " + path_ + " does not hold a pasteboard's items; reading it as empty");
    return {};
}

std::optional<PasteboardFileStore::Contents> PasteboardFileStore::parse(const fnd::Value& plist)
{
    const fnd::Value* items = plist.find(kItemsKey);
    const fnd::Value* changeCount = plist.find(kChangeCountKey);
    if (!items || !items->isArray() || !changeCount || !changeCount->isInteger())
        return std::nullopt;
    Contents contents;
    contents.changeCount = changeCount->integerValue();
    for (const fnd::Value& item : items->arrayValue()) {
        if (!item.isDictionary())
            return std::nullopt;
        PasteboardItem representations;
        for (const auto& [type, data] : item.dictionaryValue()) {
            if (!data.isData())
                return std::nullopt;
            representations.emplace(type, data.data());
        }
        contents.items.push_back(std::move(representations));
    }
    return contents;
}

void PasteboardFileStore::write(const std::vector<PasteboardItem>& items, int64_t changeCount)
{
    fnd::Value list = fnd::Value::array();
    for (const PasteboardItem& item : items) {
        fnd::Value representations = fnd::Value::dictionary();
        for (const auto& [type, data] : item)
            representations.set(type, data);
        list.append(std::move(representations));
    }
    fnd::Value plist = fnd::Value::dictionary();
    plist.set(kItemsKey, std::move(list));
    plist.set(kChangeCountKey, changeCount);
    auto bytes = fnd::PropertyList::dataWithPropertyList(plist);
    auto written = bytes ? fnd::FileManager::writeFileAtomically(path_, *bytes) : fnd::Result<void>(bytes.error());
    if (!written)
        fnd::log("pasteboard: the items could not be kept: " + written.error().localizedDescription());
}

std::vector<PasteboardItem> PasteboardFileStore::items()
{
    std::lock_guard lock(mutex_);
    return read().items;
}

void PasteboardFileStore::setItems(std::vector<PasteboardItem> items)
{
    std::lock_guard lock(mutex_);
    write(items, read().changeCount + 1);
}

int64_t PasteboardFileStore::changeCount()
{
    std::lock_guard lock(mutex_);
    return read().changeCount;
}

}  // namespace svc
