#pragma once

#include <cstdint>

// Whether the painted mask is reversed: 0 keeps the effect where the user
// painted, anything else keeps it where the user did not. One flag for the
// whole process, because the painter flips it and the effect toolbar reads it
// when it blends the preview through the mask.
extern std::int32_t g_tex_direction;
