#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// One parameter as an effect class declares it: its slider's name, range and
// default. A parameter without a name is absent.
struct PostProcessParameterDefinition {
    std::string_view name;
    float min_value = 0;
    float max_value = 0;
    float default_value = 0;

    constexpr bool exists() const { return !name.empty(); }
};

// The parameters of an effect (or of one variant of its class): the first
// and the second slider, either absent. An effect class declares them as a
// constexpr table; PostProcess makes the parameter objects from it.
struct PostProcessParameterTable {
    constexpr PostProcessParameterTable() = default;
    constexpr PostProcessParameterTable(PostProcessParameterDefinition firstDefinition,
                                        PostProcessParameterDefinition secondDefinition = {})
        : first(firstDefinition), second(secondDefinition)
    {
    }

    PostProcessParameterDefinition first;
    PostProcessParameterDefinition second;
};

// The table of variant `type` in a class's per-variant tables; `other` for a
// variant the class does not have.
template <class Tables>
constexpr PostProcessParameterTable variantParameterTable(const Tables& tables, int type,
                                                          PostProcessParameterTable other = {})
{
    return type >= 0 && size_t(type) < std::size(tables) ? tables[size_t(type)] : other;
}

// One adjustable value of an effect: a named float with a slider range, a
// default and the current value. The slider shows `name` and moves between
// min_value and max_value.
class PostProcessParameter {
public:
    PostProcessParameter(std::string name, float minValue, float maxValue, float defaultValue);
    explicit PostProcessParameter(const PostProcessParameterDefinition& definition)
        : PostProcessParameter(std::string(definition.name), definition.min_value, definition.max_value,
                               definition.default_value)
    {
    }

    float min_value() const { return m_min_value; }
    float max_value() const { return m_max_value; }
    float default_value() const { return m_default_value; }

    // The set value, or the default until setValue has been called.
    float value() const { return m_isChanged ? m_value : m_default_value; }
    // Takes the value as given: the sliders never leave the range, and an
    // effect may be driven past it on purpose.
    void setValue(float value);
    // For values from outside the running session (saved defaults, preset
    // codes from other users): clamped into min_value..max_value, a NaN taken
    // as the default. Every load of an untrusted value goes through here.
    void setValueClamped(float value);
    // The value clamped as setValueClamped would store it.
    float clampedValue(float value) const;

    bool isChanged() const { return m_isChanged; }

    // The value mirrored within the range: min + (max - value), for effects
    // whose slider runs the other way.
    float get_inverted_value() const { return m_min_value + (m_max_value - m_value); }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

private:
    float m_min_value;
    float m_max_value;
    float m_default_value;
    float m_value;
    bool m_isChanged = false;
    std::string m_name;
};
