#include "PostProcess/PostProcessParameter.h"

#include <algorithm>

PostProcessParameter::PostProcessParameter(std::string name, float minValue, float maxValue, float defaultValue)
    : m_min_value(minValue), m_max_value(maxValue), m_default_value(defaultValue), m_value(defaultValue),
      m_name(std::move(name))
{
}

void PostProcessParameter::setValue(float value)
{
    m_value = value;
    m_isChanged = true;
}

float PostProcessParameter::clampedValue(float value) const
{
    // A range given upside down still has a lower and an upper end.
    const float lo = std::min(m_min_value, m_max_value);
    const float hi = std::max(m_min_value, m_max_value);
    if (value != value)  // NaN: nothing sensible to keep
        return std::clamp(m_default_value, lo, hi);
    return value < lo ? lo : (value > hi ? hi : value);
}

void PostProcessParameter::setValueClamped(float value) { setValue(clampedValue(value)); }
