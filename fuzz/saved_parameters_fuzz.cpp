// Feeds arbitrary bytes to the reader of the effects' saved parameters: the
// user defaults file (a property list) read as the defaults read it, then
// every catalogue effect it names loading its values as the editor does
// when the effect is first previewed (the saved format version, older
// formats migrated, values clamped). Beyond "no crash, no undefined
// behaviour": whatever the file holds, a loaded parameter is a number inside
// its slider's range, or its default.

#include "FuzzSupport.h"

#include "PostProcess/PostProcessCatalogue.h"

#include "foundation/PropertyList.h"
#include "foundation/UserDefaults.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

using fuzzing::check;

namespace {

struct Catalogue {
    std::optional<PostProcessCatalogue> effects;
    // Every saved-value key of every effect, and the effect that reads it.
    std::multimap<std::string, PostProcess*, std::less<>> readers;
};

Catalogue& catalogue()
{
    static Catalogue shared;
    return shared;
}

void checkLoaded(PostProcessParameter* parameter)
{
    if (!parameter)
        return;
    const float value = parameter->value();
    check(!std::isnan(value), "a loaded parameter is a number");
    check(value == parameter->default_value() || (value >= parameter->min_value() && value <= parameter->max_value()),
          "a loaded parameter is inside its range, or its default");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::useScratchHome();
    fuzzing::silenceLog();
    // Nothing an input sets is meant for the disk.
    fnd::UserDefaults::standard().setAutosaveDelay(std::chrono::hours(24));
    auto built = PostProcessCatalogue::build(nullptr);
    check(built.ok(), "the catalogue builds");
    Catalogue& shared = catalogue();
    shared.effects = std::move(*built);
    for (const auto& effect : shared.effects->effects()) {
        shared.readers.emplace(effect->parameterKey(1), effect.get());
        shared.readers.emplace(effect->parameterKey(2), effect.get());
        shared.readers.emplace(effect->parameterVersionKey(), effect.get());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto file = fnd::PropertyList::propertyListWithData(std::span(data, size));
    // The defaults start empty from a file that is not a dictionary.
    if (!file || !file->isDictionary())
        return 0;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    std::set<PostProcess*> named;
    for (const auto& [key, value] : file->dictionaryValue()) {
        defaults.setObject(value, key);
        const auto [first, last] = catalogue().readers.equal_range(key);
        for (auto reader = first; reader != last; ++reader)
            named.insert(reader->second);
    }
    for (PostProcess* effect : named) {
        effect->loadParametrs();
        checkLoaded(effect->param_1());
        checkLoaded(effect->param_2());
        effect->resetParametrs();
    }
    // The next input starts from empty defaults again.
    for (const auto& [key, value] : file->dictionaryValue())
        defaults.removeObjectForKey(key);
    return 0;
}
