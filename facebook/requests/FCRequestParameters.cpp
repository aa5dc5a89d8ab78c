#include "facebook/requests/FCRequestParameters.h"

#include <algorithm>

FCRequestParameters::FCRequestParameters(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        set(entry.first, entry.second);
}

void FCRequestParameters::set(std::string_view key, Parameter value)
{
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    if (found != entries_.end())
        found->second = std::move(value);
    else
        entries_.emplace_back(std::string(key), std::move(value));
}

void FCRequestParameters::remove(std::string_view key)
{
    std::erase_if(entries_, [&](const Entry& e) { return e.first == key; });
}

const FCRequestParameters::Parameter* FCRequestParameters::find(std::string_view key) const
{
    auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    return found == entries_.end() ? nullptr : &found->second;
}

bool FCRequestParameters::isUpload(const Parameter& value)
{
    return std::holds_alternative<gfx::ImageRef>(value) || std::holds_alternative<fnd::Data>(value);
}
