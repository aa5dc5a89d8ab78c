#include "PostProcess/PostProcesses/PP_MoreColors.h"
