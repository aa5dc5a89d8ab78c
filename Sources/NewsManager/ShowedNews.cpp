#include "NewsManager/ShowedNews.h"

#include "foundation/UserDefaults.h"

#include <charconv>

fnd::Value::Array ShowedNews::read()
{
    return fnd::UserDefaults::standard().arrayForKey(kShowedNewsKey).value_or(fnd::Value::Array{});
}

void ShowedNews::store(const fnd::Value::Array& entries)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(entries), kShowedNewsKey);
    defaults.synchronize();
}

void ShowedNews::remove()
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kShowedNewsKey);
    defaults.synchronize();
}

void ShowedNews::setCurrentState(std::string_view state)
{
    fnd::Value::Array entries = read();
    if (entries.empty() || !entries.back().isDictionary())
        return;
    entries.back().mutableDictionary()[std::string(kShowedNewsStateKey)] = fnd::Value(state);
    store(entries);
}

void ShowedNews::markCurrentShown()
{
    fnd::Value::Array entries = read();
    if (entries.empty() || !entries.back().isDictionary())
        return;
    fnd::Value::Dictionary& current = entries.back().mutableDictionary();
    current[std::string(kShowedNewsStateKey)] = fnd::Value(kNewsStateLoaded);
    if (wholeNumber(current[std::string(kShowedNewsCountRepeatKey)]).value_or(0) > 0)
        current[std::string(kShowedNewsCountRepeatedKey)] = fnd::Value("1");
    store(entries);
}

std::string ShowedNews::currentState(const fnd::Value::Array& entries)
{
    if (entries.empty() || !entries.back()[kShowedNewsStateKey].isString())
        return {};
    return entries.back()[kShowedNewsStateKey].string();
}

std::optional<int> ShowedNews::wholeNumber(const fnd::Value& text)
{
    if (!text.isString() || text.string().empty())
        return std::nullopt;
    const std::string& digits = text.string();
    int number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0)
        return std::nullopt;
    return number;
}
