#include "AmazingFacts/MessagesDB.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "foundation/Utf16.h"

#include <ctime>
#include <random>

namespace {

// Room for the list the product ships, so it loads without regrowing.
constexpr size_t kExpectedEntries = 3100;
constexpr size_t kMinimumLength = 3;

MessagesDB::RandomSource timeSeededSource()
{
    auto engine = std::make_shared<std::minstd_rand>(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

bool isClean(const MyMessage& message)
{
    return !fnd::containsString(message.m_msg, MessagesDB::kFilteredWord, fnd::kCaseInsensitiveSearch);
}

}  // namespace

MessagesDB::MessagesDB() : MessagesDB(timeSeededSource()) { load_nf(kResourceName); }

MessagesDB::MessagesDB(RandomSource random) : random_(std::move(random)) { m_messages.reserve(kExpectedEntries); }

void MessagesDB::load_nf(std::string_view name)
{
    const auto path = fnd::Bundle::main().pathForResource(name, kResourceType);
    if (!path) {
        fnd::log("facts: there is no resource " + std::string(name) + "." + std::string(kResourceType));
        return;
    }
    const auto bytes = fnd::FileManager::readFile(*path);
    if (!bytes) {
        fnd::log("facts: " + bytes.error().localizedDescription());
        return;
    }
    for (std::string& line : fnd::componentsSeparatedByNewlines(fnd::decodeUtf16(*bytes)))
        m_messages.push_back(std::make_shared<const MyMessage>(std::move(line)));
}

std::shared_ptr<const MyMessage> MessagesDB::get_random_message()
{
    const size_t count = m_messages.size();
    if (count < 2)
        return nullptr;
    // The last entry is the empty line after the file's final line ending.
    const size_t drawable = count - 1;
    for (size_t attempt = 0; attempt < count; ++attempt) {
        const auto& candidate = m_messages[random_() % drawable];
        if (isClean(*candidate))
            return candidate;
    }
    for (size_t i = 0; i < drawable; ++i)
        if (isClean(*m_messages[i]))
            return m_messages[i];
    return nullptr;
}

int MessagesDB::new_str_idx(const std::vector<std::string>& strings, int idx)
{
    for (size_t i = idx < 0 ? 0 : size_t(idx) + 1; i < strings.size(); ++i)
        if (fnd::utf16Length(strings[i]) >= kMinimumLength)
            return int(i);
    return -1;
}
