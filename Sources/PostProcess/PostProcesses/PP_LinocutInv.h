#pragma once

#include "PostProcess/Additional/ClampedBoxMean.h"
#include "PostProcess/PostProcess.h"

#include <memory>

#include <string>

// A linocut from two box means of the neighbourhood, computed per pixel:
// white where the small box is at least as bright as the large one, black
// elsewhere. The catalogue does not list it: its "Linocut 2" is PP_Linocut's
// variant 1, so a preset of that name gets the catalogue's entry, never this
// class (docs/engine.md lists the classes outside the catalogue).
class PP_LinocutInv : public PostProcess {
public:
    PP_LinocutInv(PostProcessOwner* owner, int index);
    ~PP_LinocutInv() override;

    std::string get_name() const override { return "Linocut 2"; }
    std::string get_categorie() const override { return "Art"; }

    static constexpr PostProcessParameterTable kParameters{{"Inner Radius", 1.0f, 3.0f, 1.5f},
                                                           {"Outer Radius", 3.0f, 12.0f, 3.2f}};
    PostProcessParameterTable parameter_table() const override { return kParameters; }

    void prepare_for_process() override;
    void process_ended() override;
    RGBTriple process_pixel(int x, int y, int pass) override;
    bool pixels_are_independent() const override { return true; }

    int innerRadius() const { return m_inner_radius; }
    int outerRadius() const { return m_outer_radius; }

private:
    int m_inner_radius = 0;
    int m_outer_radius = 0;
    // The box means of radii beyond the slider, for the run.
    std::unique_ptr<ClampedBoxMean> m_wide_box_means;

    // do_blur2's mean of radius r around (x, y), in constant time for r
    // beyond the slider.
    RGBTriple boxMean(int x, int y, int r) const;
};
