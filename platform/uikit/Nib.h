#pragma once

#include "uikit/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Interface files as code: each one is a builder function registered under
// the interface file's name. Loading builds the views from the frames, images
// and texts the screen's design gives, connects them to the owner (its view
// and outlets) and answers the top-level objects in order (a cell file's
// cell is the first one).
class Nib {
public:
    using Builder = std::function<std::vector<std::shared_ptr<Responder>>(Responder* owner)>;

    static void registerBuilder(const std::string& name, Builder builder);
    static void unregisterBuilder(const std::string& name);
    static bool exists(const std::string& name);
    // The top-level objects, or nothing (logged) when no builder has that name.
    static std::optional<std::vector<std::shared_ptr<Responder>>> load(const std::string& name, Responder* owner);
};

}  // namespace ui
