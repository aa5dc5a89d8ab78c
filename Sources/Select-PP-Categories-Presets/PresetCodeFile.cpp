#include "Select-PP-Categories-Presets/PresetCodeFile.h"

#include "Select-PP-Categories-Presets/Crc32.h"

#include "PostProcess/PostProcess.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/StringFormat.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

bool isPlainNumber(const fnd::Value& value) { return value.isInteger() || value.isReal(); }

fnd::Value::Dictionary entryWithRealNumbers(const fnd::Value& entry)
{
    fnd::Value::Dictionary written = entry.dictionaryValue();
    for (auto& [key, value] : written)
        if (isPlainNumber(value))
            value = fnd::Value(value.doubleValue());
    return written;
}

// A leading integer as a decimal string reads: blanks, a sign, digits up to
// the first non-digit. Capped so that absurd components cannot overflow.
int64_t leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t number = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        number = std::min<int64_t>(number * 10 + (text[i] - '0'), 1'000'000'000);
    return negative ? -number : number;
}

bool isAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// One untrusted entry made safe for the engine, or nothing when it is not a
// usable entry. `effect` is the catalogue's effect of its name.
std::optional<fnd::Value> sanitisedEntry(const fnd::Value& entry, PostProcess& effect)
{
    fnd::Value safe =
        fnd::Value::dictionary({{std::string(kCustomPresetEffectNameKey), entry[kCustomPresetEffectNameKey]}});
    const std::pair<std::string_view, PostProcessParameter*> parameters[] = {
        {kCustomPresetParam1NumberValueKey, effect.param_1()},
        {kCustomPresetParam2NumberValueKey, effect.param_2()},
    };
    for (const auto& [key, parameter] : parameters) {
        const fnd::Value* value = entry.find(key);
        if (!value)
            continue;
        if (!isPlainNumber(*value))
            return std::nullopt;
        if (parameter)
            safe.set(key, fnd::Value(double(parameter->clampedValue(value->floatValue()))));
    }
    for (std::string_view key : {kCustomPresetCenterEffectXValueKey, kCustomPresetCenterEffectYValueKey}) {
        const fnd::Value* value = entry.find(key);
        if (!value)
            continue;
        if (!isPlainNumber(*value))
            return std::nullopt;
        double centre = value->doubleValue();
        safe.set(key, fnd::Value(std::isnan(centre) ? 0.5 : std::clamp(centre, 0.0, 1.0)));
    }
    return safe;
}

PresetCodeFile::Rejected unusable() { return {std::string(kPresetCodeUnusableMessage)}; }

}  // namespace

std::string PresetCodeFile::localPath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), kPresetCodeFileName);
}

fnd::Value PresetCodeFile::dictionaryForPreset(const CustomPreset& preset, std::string_view bundleVersion)
{
    fnd::Value::Array stack;
    for (const fnd::Value& entry : preset.ppStackArray())
        stack.emplace_back(entryWithRealNumbers(entry));
    return fnd::Value::dictionary({
        {std::string(kPresetCodeNameKey), fnd::Value(*preset.name())},
        {std::string(kPresetCodePPStackArrayKey), fnd::Value(std::move(stack))},
        {std::string(kPresetCodeBundleVersionKey), fnd::Value(std::string(bundleVersion))},
    });
}

std::string PresetCodeFile::codeForBytes(std::span<const uint8_t> bytes)
{
    return fnd::format("%X", unsigned(Crc32(bytes.data(), bytes.size())));
}

std::optional<std::string> PresetCodeFile::normalisedCode(std::string_view typed)
{
    std::string code = fnd::uppercaseString(typed);
    auto first = std::find_if(code.begin(), code.end(), isAlphanumeric);
    auto last = std::find_if(code.rbegin(), code.rend(), isAlphanumeric).base();
    code = first < last ? std::string(first, last) : std::string();
    bool hexadecimal =
        std::all_of(code.begin(), code.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (code.empty() || code.size() > kMaxCodeLength || !hexadecimal)
        return std::nullopt;
    return code;
}

int64_t PresetCodeFile::integerFromVersionString(std::string_view version)
{
    static constexpr int64_t kPlaceValues[] = {10000, 100, 1};
    int64_t number = 0;
    size_t start = 0;
    for (int64_t placeValue : kPlaceValues) {
        if (start > version.size())
            break;
        size_t dot = std::min(version.find('.', start), version.size());
        number += placeValue * leadingInteger(version.substr(start, dot - start));
        start = dot + 1;
    }
    return number;
}

PresetCodeFile::Acceptance PresetCodeFile::accept(std::span<const uint8_t> bytes,
                                                  std::optional<std::string_view> appVersion,
                                                  const EffectLookup& lookup)
{
    if (bytes.size() > kMaxFileBytes)
        return unusable();
    auto root = fnd::PropertyList::propertyListWithData(bytes);
    if (!root || !root->isDictionary() || !(*root)[kPresetCodeNameKey].isString())
        return unusable();

    const fnd::Value* presetVersion = root->find(kPresetCodeBundleVersionKey);
    if (presetVersion && appVersion) {
        if (!presetVersion->isString())
            return unusable();
        if (integerFromVersionString(*appVersion) < integerFromVersionString(presetVersion->string()))
            return Rejected{std::string(kPresetCodeVersionMessage)};
    }

    // A file without a list of effects holds no preset: it would be listed as
    // an empty one, with no picture. (A list with no entries is a preset that
    // applies nothing, as one kept on the device can be.)
    const fnd::Value& stack = (*root)[kPresetCodePPStackArrayKey];
    if (!stack.isArray())
        return unusable();
    const fnd::Value::Array& entries = stack.arrayValue();
    if (entries.size() > kMaxEntries)
        return unusable();
    Accepted accepted{(*root)[kPresetCodeNameKey].string(), {}};
    for (const fnd::Value& entry : entries) {
        const fnd::Value& name = entry[kCustomPresetEffectNameKey];
        if (!entry.isDictionary() || !name.isString())
            return unusable();
        std::shared_ptr<PostProcess> effect = lookup(name.string());
        if (!effect)
            return Rejected{std::string(kPresetCodeUnknownEffectMessage) + name.string()};
        std::optional<fnd::Value> safe = sanitisedEntry(entry, *effect);
        if (!safe)
            return unusable();
        accepted.ppStackArray.push_back(std::move(*safe));
    }
    return accepted;
}
