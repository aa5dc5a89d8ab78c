#include "GLPaintingViewController/Shared/TextureDirection.h"

std::int32_t g_tex_direction = 0;
