#include "PostProcess/PostProcesses/PP_Tritone2.h"

PP_Tritone::Tones PP_Tritone2::tones() const { return {{0.6f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f}}; }
