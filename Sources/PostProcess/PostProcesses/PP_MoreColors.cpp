#include "PostProcess/PostProcesses/PP_MoreColors.h"

PostProcessParameter* PP_MoreColors::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Saturation", 0.0f, 3.0f, 2.2f);
    return m_param_1.get();
}
