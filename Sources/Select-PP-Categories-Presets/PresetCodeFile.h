#pragma once

#include "Select-PP-Categories-Presets/CustomPreset.h"

#include "foundation/ApplicationName.h"
#include "foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class PostProcess;

// A preset shared as a code is an XML property list with these keys, named on
// the FTP account by the upper-case hexadecimal CRC-32 of its bytes.
inline constexpr std::string_view kPresetCodeFileName = "preset.tmp";
inline constexpr std::string_view kPresetCodeNameKey = "k_preset_name";
inline constexpr std::string_view kPresetCodePPStackArrayKey = "k_preset_pp_stack_array";
inline constexpr std::string_view kPresetCodeBundleVersionKey = "k_preset_bundle_version";

inline const std::string kPresetCodeVersionMessage = "This preset is not compatible with the current version of " +
    std::string(fnd::kApplicationName) + ". Please update the app to the latest version to use this preset.";
// The first letter is the Cyrillic capital Es (U+0421), kept as users have seen it.
inline constexpr std::string_view kPresetCodeUnknownEffectMessage =
    "\u0421an't load the preset, because no effect with name: ";
inline constexpr std::string_view kPresetCodeUnusableMessage = "This preset code does not hold a usable preset.";

// The file of a preset code: writing it, naming it, and deciding whether a
// file someone else uploaded may become one of our presets.
class PresetCodeFile {
public:
    // Anything other users upload is untrusted: a bigger file or a longer
    // stack than any real preset is refused before it costs memory or time.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    static constexpr size_t kMaxEntries = 64;
    static constexpr size_t kMaxCodeLength = 8;

    // "preset.tmp" in the Library folder: the last share's file, or the
    // last load's download.
    static std::string localPath();
    // The file's root dictionary: the preset's name, its entries with every
    // number stored as a real, and the sharing application's version.
    static fnd::Value dictionaryForPreset(const CustomPreset& preset, std::string_view bundleVersion);
    // The code of a file's bytes: "%X" of their CRC-32, 1 to 8 characters.
    static std::string codeForBytes(std::span<const uint8_t> bytes);
    // A typed code upper-cased with non-alphanumerics trimmed from both ends;
    // nothing unless what remains is 1 to 8 hexadecimal digits. The code
    // becomes part of an FTP path, so blanks, "/", ".." or "%" never pass.
    static std::optional<std::string> normalisedCode(std::string_view typed);
    // 10000 × first + 100 × second + third dot-separated component, each read
    // as a leading integer (no digits gives 0); later components ignored.
    static int64_t integerFromVersionString(std::string_view version);

    struct Accepted {
        std::string name;
        fnd::Value::Array ppStackArray;
    };
    struct Rejected {
        std::string message;
    };
    using Acceptance = std::variant<Accepted, Rejected>;
    using EffectLookup = std::function<std::shared_ptr<PostProcess>(std::string_view name)>;

    // Decides on a downloaded file. Refused: a preset of a newer version than
    // `appVersion` (when both are known), an entry naming an effect `lookup`
    // does not know, and anything malformed (not a dictionary, a name that is
    // not a string, an entry that is not a dictionary or whose values are not
    // numbers, too many entries, too many bytes). Accepted entries keep only
    // the preset-entry keys; parameters go through the effect's own clamp
    // (NaN → default, beyond the range → the bound; a parameter the effect
    // lacks is dropped) and centres are clamped into 0..1 (NaN → 0.5).
    static Acceptance accept(std::span<const uint8_t> bytes, std::optional<std::string_view> appVersion,
                             const EffectLookup& lookup);
};
