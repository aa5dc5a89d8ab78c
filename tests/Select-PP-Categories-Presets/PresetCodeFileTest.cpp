#include "Select-PP-Categories-Presets/PresetCodeFile.h"
#include "Select-PP-Categories-Presets/Crc32.h"

#include "PostProcess/PostProcess.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

class RangedEffect : public PostProcess {
public:
    explicit RangedEffect(std::string name) : PostProcess(nullptr, 0), name_(std::move(name)) {}
    std::string get_name() const override { return name_; }
    PostProcessParameterTable parameter_table() const override
    {
        static constexpr PostProcessParameterDefinition kAmount{"Amount", 0.0f, 2.0f, 0.5f};
        return {kAmount};
    }

private:
    std::string name_;
};

// The catalogue knows only "Sepia" and "Glow".
std::shared_ptr<PostProcess> lookup(std::string_view name)
{
    if (name == "Sepia" || name == "Glow")
        return std::make_shared<RangedEffect>(std::string(name));
    return nullptr;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> fileOf(const fnd::Value& root)
{
    auto data = fnd::PropertyList::dataWithPropertyList(root);
    EXPECT_TRUE(data);
    return data ? *data : std::vector<uint8_t>{};
}

fnd::Value entry(std::string name, fnd::Value param1 = {})
{
    fnd::Value e = fnd::Value::dictionary({{"EffectName", fnd::Value(std::move(name))}});
    if (!param1.isNull())
        e.set("Param1NumberValue", std::move(param1));
    return e;
}

fnd::Value presetFile(fnd::Value::Array stack, std::optional<std::string> version = {})
{
    fnd::Value root = fnd::Value::dictionary(
        {{"k_preset_name", fnd::Value("Warm")}, {"k_preset_pp_stack_array", fnd::Value(std::move(stack))}});
    if (version)
        root.set("k_preset_bundle_version", fnd::Value(*version));
    return root;
}

std::string rejection(const PresetCodeFile::Acceptance& acceptance)
{
    auto* rejected = std::get_if<PresetCodeFile::Rejected>(&acceptance);
    return rejected ? rejected->message : "<accepted>";
}

TEST(Crc32Test, MatchesZlibOnVariedInputs)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(uint8_t(i * 131 + (i >> 3)));
    for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(255), size_t(256), bytes.size()})
        EXPECT_EQ(Crc32(bytes.data(), length), uint32_t(crc32(0, bytes.data(), uInt(length)))) << length;
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
}

TEST(PresetCodeTest, CodeIsUpperHexWithoutLeadingZeros)
{
    // The first four-byte input whose CRC-32 has a leading zero digit gives a shorter code.
    EXPECT_EQ(PresetCodeFile::codeForBytes(bytesOf("a")), "E8B7BE43");
    std::vector<uint8_t> bytes = bytesOf("123456789");
    EXPECT_EQ(PresetCodeFile::codeForBytes(bytes), "CBF43926");
    for (uint32_t n = 0;; ++n) {
        uint8_t small[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        uint32_t crc = Crc32(small, 4);
        if (crc < 0x10000000u) {
            std::string code = PresetCodeFile::codeForBytes(small);
            EXPECT_LT(code.size(), 8u);
            EXPECT_EQ(std::stoul(code, nullptr, 16), crc);
            break;
        }
    }
}

TEST(PresetCodeTest, TypedCodesAreNormalisedOrRefused)
{
    const std::map<std::string, std::optional<std::string>> cases = {
        {" 1a2b3c ", "1A2B3C"},       {"-abc.", "ABC"},        {"0", "0"},
        {"FFFFFFFF", "FFFFFFFF"},     {"", std::nullopt},      {"  ", std::nullopt},
        {"-", std::nullopt},          {"../X", std::nullopt},  {"12 34", std::nullopt},
        {"1234567890", std::nullopt}, {"12/34", std::nullopt}, {"1%2F", std::nullopt},
        {"A..B", std::nullopt},       {"GG", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(PresetCodeFile::normalisedCode(typed), expected) << '"' << typed << '"';
}

TEST(PresetCodeTest, VersionNumbers)
{
    const std::map<std::string, int64_t> cases = {
        {"2", 20000},     {"2.0", 20000},   {"2.0.0", 20000}, {"1.2.3.4", 10203},
        {"2.1.0", 20100}, {"2.0.9", 20009}, {"", 0},          {" 3x.1", 30100},
    };
    for (const auto& [version, number] : cases)
        EXPECT_EQ(PresetCodeFile::integerFromVersionString(version), number) << version;
    EXPECT_EQ(PresetCodeFile::integerFromVersionString("1.100"), PresetCodeFile::integerFromVersionString("2.0"));
}

TEST(PresetCodeTest, WrittenFileKeepsNameStackAsRealsAndVersion)
{
    CustomPreset preset({entry("Sepia", fnd::Value(int64_t(1)))}, std::make_shared<const std::string>("Warm"));
    fnd::Value root = PresetCodeFile::dictionaryForPreset(preset, "2.1.0");
    EXPECT_EQ(root["k_preset_name"].string(), "Warm");
    EXPECT_EQ(root["k_preset_bundle_version"].string(), "2.1.0");
    EXPECT_TRUE(root["k_preset_pp_stack_array"][size_t(0)]["Param1NumberValue"].isReal());
    auto accepted = PresetCodeFile::accept(fileOf(root), "2.1.0", lookup);
    ASSERT_TRUE(std::holds_alternative<PresetCodeFile::Accepted>(accepted)) << rejection(accepted);
    EXPECT_EQ(std::get<PresetCodeFile::Accepted>(accepted).name, "Warm");
}

TEST(PresetCodeTest, VersionAndEffectRules)
{
    auto file = fileOf(presetFile({entry("Sepia")}, "2.1.0"));
    EXPECT_EQ(rejection(PresetCodeFile::accept(file, "2.0.9", lookup)), kPresetCodeVersionMessage);
    EXPECT_EQ(rejection(PresetCodeFile::accept(file, "2.1.0", lookup)), "<accepted>");
    EXPECT_EQ(rejection(PresetCodeFile::accept(file, "2.1.1", lookup)), "<accepted>");
    EXPECT_EQ(rejection(PresetCodeFile::accept(fileOf(presetFile({entry("Sepia")})), "0.1", lookup)), "<accepted>");
    EXPECT_EQ(rejection(PresetCodeFile::accept(fileOf(presetFile({entry("Sepia"), entry("Nope")})), "2.0", lookup)),
              "\xD0\xA1"
              "an't load the preset, because no effect with name: Nope");
}

TEST(PresetCodeTest, HostileFilesAreRefusedWithOurMessage)
{
    fnd::Value::Array tooMany(65, entry("Glow"));
    fnd::Value numericName = presetFile({entry("Sepia")});
    numericName.set("k_preset_name", fnd::Value(int64_t(7)));
    fnd::Value stringInStack = presetFile({fnd::Value("Sepia")});
    fnd::Value numericEffectName = presetFile({fnd::Value::dictionary({{"EffectName", fnd::Value(int64_t(3))}})});
    const auto withStack = [](std::optional<fnd::Value> stack) {
        fnd::Value root = presetFile({});
        root.remove("k_preset_pp_stack_array");
        if (stack)
            root.set("k_preset_pp_stack_array", std::move(*stack));
        return root;
    };
    std::string padding(2 << 20, ' ');
    std::vector<uint8_t> padded = fileOf(presetFile({entry("Sepia")}));
    padded.insert(padded.begin(), padding.begin(), padding.end());
    padded.insert(padded.end(), padding.begin(), padding.end());

    const std::map<std::string, std::vector<uint8_t>> cases = {
        {"not a property list", bytesOf("this is no plist <")},
        {"array root", fileOf(fnd::Value::array({fnd::Value("x")}))},
        {"numeric name", fileOf(numericName)},
        {"string in stack", fileOf(stringInStack)},
        {"numeric effect name", fileOf(numericEffectName)},
        {"text parameter", fileOf(presetFile({entry("Sepia", fnd::Value("abc"))}))},
        {"65 entries", fileOf(presetFile(tooMany))},
        {"no effect list", fileOf(withStack(std::nullopt))},
        {"a number for the effect list", fileOf(withStack(fnd::Value(int64_t(3))))},
        {"a string for the effect list", fileOf(withStack(fnd::Value("Sepia")))},
        {"a dictionary for the effect list", fileOf(withStack(entry("Sepia")))},
        {"2 MiB of padding", padded},
    };
    for (const auto& [label, bytes] : cases)
        EXPECT_EQ(rejection(PresetCodeFile::accept(bytes, "2.0", lookup)), kPresetCodeUnusableMessage) << label;
}

TEST(PresetCodeTest, ValuesAreClampedByTheEffectsRules)
{
    fnd::Value centred = entry("Sepia", fnd::Value(1e30));
    centred.set("CenterEffectXValueKey", fnd::Value(7.0));
    centred.set("CenterEffectYValueKey", fnd::Value(-2.0));
    centred.set("Param2NumberValue", fnd::Value(4.0));  // the effect has no second parameter
    auto file = fileOf(presetFile({entry("Glow", fnd::Value(std::numeric_limits<double>::quiet_NaN())), centred}));
    auto accepted = PresetCodeFile::accept(file, "2.0", lookup);
    ASSERT_TRUE(std::holds_alternative<PresetCodeFile::Accepted>(accepted)) << rejection(accepted);
    const auto& stack = std::get<PresetCodeFile::Accepted>(accepted).ppStackArray;
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_FLOAT_EQ(stack[0]["Param1NumberValue"].floatValue(), 0.5f);
    EXPECT_FLOAT_EQ(stack[1]["Param1NumberValue"].floatValue(), 2.0f);
    EXPECT_EQ(stack[1]["CenterEffectXValueKey"].doubleValue(), 1.0);
    EXPECT_EQ(stack[1]["CenterEffectYValueKey"].doubleValue(), 0.0);
    EXPECT_FALSE(stack[1].contains("Param2NumberValue"));
}

}  // namespace
