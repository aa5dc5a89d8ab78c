#include "PostProcess/PostProcesses/PP_OldCamera.h"

#include "PostProcess/PostProcessPixel.h"

#include "PostProcess/PostProcesses/PP_ImageFilter.h"

PP_OldCamera::PP_OldCamera(PostProcessOwner* owner, int index) : PostProcess(owner, index), m_overlay(lock()) {}

PP_OldCamera::~PP_OldCamera() = default;

void PP_OldCamera::on_preview_entered()
{
    PostProcess::on_preview_entered();
    m_overlay.enterPreview();
}

void PP_OldCamera::on_preview_exit()
{
    PostProcess::on_preview_exit();
    m_overlay.exitPreview();
}

void PP_OldCamera::prepare_for_process()
{
    // setup_overlay draws the vignette at the photo's size or its transpose
    // and clears it to transparent black (logged) when the resource is missing.
    m_filter = m_overlay.acquire(m_width, m_height,
                                 [this] { return ImageEditable::setup_overlay(kVignetteName, m_width, m_height); });
    m_transposed = m_filter &&
        PP_ImageFilter::isTransposedRead(m_width, m_height, int(m_filter->width()), int(m_filter->height()));
    YIQMatrix = init_matrix({0.299f, 0.587f, 0.114f, 0.0f,    //
                             0.596f, -0.275f, -0.321f, 0.0f,  //
                             0.212f, -0.523f, 0.311f, 0.0f,   //
                             0.0f, 0.0f, 0.0f, 0.0f});
    inverseYIQ = init_matrix({1.0f, 0.955688f, 0.619858f, 0.0f,    //
                              1.0f, -0.271582f, -0.646874f, 0.0f,  //
                              1.0f, -1.108177f, 1.705065f, 0.0f,   //
                              0.0f, 0.0f, 0.0f, 0.0f});
    m_contrast = param_1()->value();
    m_vignette = param_2()->value();
}

void PP_OldCamera::process_ended()
{
    m_filter = nullptr;
    m_transposed = false;
    m_overlay.runEnded();
}

inline RGBTriple PP_OldCamera::look(int x, int y) const
{
    RGBTriple V{};
    if (m_filter)
        V = m_transposed ? m_filter->get_pixel_relative_x(y, x, m_height, m_width)
                         : m_filter->get_pixel_relative_x(x, y, m_width, m_height);

    const RGBTriple S = PostProcessReadPixel(x, y);
    const Vec3 C{(S.r - 0.5f) * m_contrast + 0.5f, (S.g - 0.5f) * m_contrast + 0.5f, (S.b - 0.5f) * m_contrast + 0.5f};
    // Only the luma of the photo survives; the chroma becomes the fixed warm tint.
    const float Y = matr4_rdot(YIQMatrix, C).x;
    const Vec3 T = matr4_rdot(inverseYIQ, Vec3{Y, 0.3f, 0.0f});
    return {T.x * 3.0f * m_vignette * V.r, T.y * 3.0f * m_vignette * V.g, T.z * 3.0f * m_vignette * V.b};
}

RGBTriple PP_OldCamera::process_pixel(int x, int y, int /*pass*/) { return look(x, y); }

void PP_OldCamera::process_span(int x, int y, int count, int /*pass*/, RGBTriple* out)
{
    for (int i = 0; i < count; ++i, x += step_x)
        out[i] = look(x, y);
}
