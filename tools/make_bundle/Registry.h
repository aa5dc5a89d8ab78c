#pragma once

#include "make_bundle/Canvas.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace art {

// A finished picture and the bundle file name it is written to.
struct Output {
    std::string name;
    Canvas canvas;
};
using Outputs = std::vector<Output>;

// One unit of work: a function making one or more pictures. Jobs share no
// state, and each seeds its own random numbers from its name, so they may
// run in any order on any thread and still give the same files.
struct Job {
    std::string label;
    std::function<Outputs()> make;
};

class Registry {
public:
    void add(std::string label, std::function<Outputs()> make) { jobs_.push_back({std::move(label), std::move(make)}); }
    // A job making a single picture named like the job.
    void single(const std::string& name, std::function<Canvas()> make)
    {
        add(name, [name, make = std::move(make)] {
            Outputs out;
            out.push_back({name, make()});
            return out;
        });
    }
    const std::vector<Job>& jobs() const { return jobs_; }

private:
    std::vector<Job> jobs_;
};

// Shared shapes (y down).
gfx::Path heartPath(float cx, float cy, float size, float rotation);
// Yellowed paper with stains (the old sketch's paper).
Canvas oldPaper(uint32_t seed);

// Each family adds its jobs.
void addVignettes(Registry& r);
void addMaterials(Registry& r);
void addVintage(Registry& r);
void addColourTextures(Registry& r);  // cross-processing, photo styles, overlay and light textures, hard mix
void addScreenOverlays(Registry& r);
void addAlphaShapes(Registry& r);
void addLookOverlays(Registry& r);
void addBrushes(Registry& r);
void addSketch(Registry& r);
void addFrames(Registry& r);

}  // namespace art
