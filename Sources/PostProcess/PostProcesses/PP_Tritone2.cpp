#include "PostProcess/PostProcesses/PP_Tritone2.h"

PostProcessParameter* PP_Tritone2::param_1()
{
    if (!m_param_1)
        m_param_1 = std::make_unique<PostProcessParameter>("Contrast", 0.1f, 3.0f, 1.0f);
    return m_param_1.get();
}

PP_Tritone::Tones PP_Tritone2::tones() const
{
    return {{0.6f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.5f}};
}
