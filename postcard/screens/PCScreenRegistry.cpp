#include "postcard/screens/PCScreenRegistry.h"

#include "foundation/Log.h"

#include <map>

namespace {

std::map<std::string, PCScreenRegistry::Maker, std::less<>>& makers()
{
    static std::map<std::string, PCScreenRegistry::Maker, std::less<>> registered;
    return registered;
}

}  // namespace

void PCScreenRegistry::registerMaker(std::string name, Maker maker)
{
    if (maker)
        makers()[std::move(name)] = std::move(maker);
    else
        makers().erase(name);
}

std::shared_ptr<ui::ViewController> PCScreenRegistry::make(std::string_view name, const PCScreenArguments& arguments)
{
    const auto found = makers().find(name);
    if (found == makers().end()) {
        fnd::log("Postcard: no screen is registered as \"" + std::string(name) + "\"");
        return nullptr;
    }
    return found->second(arguments);
}
