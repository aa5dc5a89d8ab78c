// A class of several variants names a variant it does not have by a fixed
// fallback: a preset or saved setting from elsewhere may carry any type, and
// its effect must still answer a name instead of reading past its table.
// The names of the variants it has are checked against the published list by
// CatalogueParametersTest and CatalogueTest.

#include "PostProcess/PostProcesses/PP_Bloom1.h"
#include "PostProcess/PostProcesses/PP_Blur.h"
#include "PostProcess/PostProcesses/PP_BrushStrokes.h"
#include "PostProcess/PostProcesses/PP_CS.h"
#include "PostProcess/PostProcesses/PP_ColorModify.h"
#include "PostProcess/PostProcesses/PP_ColorTemperature.h"
#include "PostProcess/PostProcesses/PP_Edges.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle1.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle2.h"
#include "PostProcess/PostProcesses/PP_Effects_Bundle3.h"
#include "PostProcess/PostProcesses/PP_FalseMirror.h"
#include "PostProcess/PostProcesses/PP_Hue.h"
#include "PostProcess/PostProcesses/PP_LensFilter.h"
#include "PostProcess/PostProcesses/PP_LensFilter_Hard.h"
#include "PostProcess/PostProcesses/PP_Linocut.h"
#include "PostProcess/PostProcesses/PP_Mosaic1.h"
#include "PostProcess/PostProcesses/PP_RadialBlur.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct UnknownVariant {
    std::string label;
    std::function<std::shared_ptr<PostProcess>()> make;
    int variantCount;
    std::string fallback;
};

template <class T>
UnknownVariant unknownVariantOf(std::string label, std::string fallback)
{
    return {std::move(label), [] { return std::make_shared<T>(nullptr, 0); }, int(T::kVariantNames.size()),
            std::move(fallback)};
}

TEST(VariantNames, AVariantOutsideTheTableHasTheClassesFallbackName)
{
    const std::vector<UnknownVariant> cases{
        unknownVariantOf<PP_Effects_Bundle1>("Effects_Bundle1", "Test1"),
        unknownVariantOf<PP_Effects_Bundle2>("Effects_Bundle2", "PP_NV1"),
        unknownVariantOf<PP_Effects_Bundle3>("Effects_Bundle3", "tmp"),
        unknownVariantOf<PP_Bloom1>("Bloom1", "none"),
        unknownVariantOf<PP_Blur>("Blur", "none"),
        unknownVariantOf<PP_RadialBlur>("RadialBlur", "AAAProblem!"),
        unknownVariantOf<PP_BrushStrokes>("BrushStrokes", "None"),
        unknownVariantOf<PP_Mosaic1>("Mosaic1", "Mosaic"),
        unknownVariantOf<PP_FalseMirror>("FalseMirror", "none"),
        unknownVariantOf<PP_Edges>("Edges", "none"),
        unknownVariantOf<PP_ColorModify>("ColorModify", "none"),
        unknownVariantOf<PP_Hue>("Hue", "none"),
        unknownVariantOf<PP_ColorTemperature>("ColorTemperature", "none"),
        unknownVariantOf<PP_Linocut>("Linocut", "Linocut 2"),
        unknownVariantOf<PP_LensFilter>("LensFilter", "Lenses Light"),
        unknownVariantOf<PP_LensFilter_Hard>("LensFilter_Hard", "Lenses Mono"),
        unknownVariantOf<PP_CS>("CS", "CS"),
    };
    for (const UnknownVariant& c : cases)
        for (int type : {-1, c.variantCount, c.variantCount + 7}) {
            auto effect = c.make();
            effect->set_type(type);
            EXPECT_EQ(effect->get_name(), c.fallback) << c.label << " variant " << type;
            EXPECT_EQ(effect->get_display_name(), c.fallback) << c.label << " variant " << type;
        }
}

}  // namespace
