#include "uikit/Nib.h"

#include "foundation/Log.h"

#include <map>

namespace ui {

namespace {
std::map<std::string, Nib::Builder>& builders()
{
    static std::map<std::string, Nib::Builder> map;
    return map;
}
}  // namespace

void Nib::registerBuilder(const std::string& name, Builder builder) { builders()[name] = std::move(builder); }

void Nib::unregisterBuilder(const std::string& name) { builders().erase(name); }

bool Nib::exists(const std::string& name) { return builders().count(name) != 0; }

std::optional<std::vector<std::shared_ptr<Responder>>> Nib::load(const std::string& name, Responder* owner)
{
    auto it = builders().find(name);
    if (it == builders().end()) {
        fnd::log("Could not load the interface file named \"" + name + "\": no builder is registered under that name");
        return std::nullopt;
    }
    return it->second(owner);
}

}  // namespace ui
