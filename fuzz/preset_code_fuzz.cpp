// Feeds arbitrary bytes to the acceptance of a downloaded preset-code file,
// which anyone with the shared account can upload. Beyond "no crash", an
// accepted preset must be one the engine can run: a bounded stack of
// entries naming a known effect, parameters inside their range and centres
// inside the picture.

#include "FuzzSupport.h"

#include "PostProcess/PostProcess.h"
#include "Select-PP-Categories-Presets/PresetCodeFile.h"

#include <cstdint>
#include <memory>

using fuzzing::check;

namespace {

class RangedEffect : public PostProcess {
public:
    RangedEffect() : PostProcess(nullptr, 0) {}
    std::string get_name() const override { return "Sepia"; }
    PostProcessParameterTable parameter_table() const override
    {
        static constexpr PostProcessParameterDefinition kAmount{"Amount", 0.0f, 2.0f, 0.5f};
        static constexpr PostProcessParameterDefinition kSoftness{"Softness", -1.0f, 1.0f, 0.0f};
        return {kAmount, kSoftness};
    }
};

bool within(const fnd::Value& entry, std::string_view key, double low, double high)
{
    const fnd::Value* value = entry.find(key);
    return !value || (value->isReal() && value->doubleValue() >= low && value->doubleValue() <= high);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto lookup = [](std::string_view name) -> std::shared_ptr<PostProcess> {
        return name == "Sepia" ? std::make_shared<RangedEffect>() : nullptr;
    };
    auto acceptance = PresetCodeFile::accept(std::span(data, size), "2.0.0", lookup);
    auto* accepted = std::get_if<PresetCodeFile::Accepted>(&acceptance);
    if (!accepted)
        return 0;
    check(accepted->ppStackArray.size() <= PresetCodeFile::kMaxEntries, "the stack is bounded");
    for (const fnd::Value& entry : accepted->ppStackArray) {
        check(entry[kCustomPresetEffectNameKey].string() == "Sepia", "every entry names a known effect");
        check(within(entry, kCustomPresetParam1NumberValueKey, 0.0, 2.0), "the first parameter is in range");
        check(within(entry, kCustomPresetParam2NumberValueKey, -1.0, 1.0), "the second parameter is in range");
        check(within(entry, kCustomPresetCenterEffectXValueKey, 0.0, 1.0), "the centre is inside");
        check(within(entry, kCustomPresetCenterEffectYValueKey, 0.0, 1.0), "the centre is inside");
    }
    return 0;
}
