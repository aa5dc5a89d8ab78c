#pragma once

#include "uikit/Nib.h"
#include "uikit/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Registering the browser's interface files, and loading its cells from them.
namespace browser_interfaces {

using Objects = std::vector<std::shared_ptr<ui::Responder>>;

// Registers `build` under `name` unless a builder already has that name. The
// builder runs for an owner of class Owner only; any other owner gets nothing.
template <class Owner>
void registerInterfaceOf(std::string_view name, std::function<Objects(Owner&)> build)
{
    if (ui::Nib::exists(std::string(name)))
        return;
    ui::Nib::registerBuilder(std::string(name), [build = std::move(build)](ui::Responder* owner) -> Objects {
        auto* typed = dynamic_cast<Owner*>(owner);
        return typed ? build(*typed) : Objects{};
    });
}

// A cell file's builder: the cell is its first object, whatever the owner.
template <class Cell>
void registerCellInterface(std::string_view name, std::function<std::shared_ptr<Cell>()> make)
{
    if (!ui::Nib::exists(std::string(name)))
        ui::Nib::registerBuilder(std::string(name),
                                 [make = std::move(make)](ui::Responder*) { return Objects{make()}; });
}

// A reused cell of the identifier, else the first object of the cell's
// interface file, which never shows the table's own selection look; null
// when the file makes no such cell.
template <class Cell>
std::shared_ptr<Cell> dequeueOrLoadCell(ui::TableView& table, std::string_view identifier,
                                        std::string_view interfaceName, ui::Responder* owner)
{
    if (auto reused = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(std::string(identifier))))
        return reused;
    auto objects = ui::Nib::load(std::string(interfaceName), owner);
    if (!objects || objects->empty())
        return nullptr;
    auto cell = std::dynamic_pointer_cast<Cell>(objects->front());
    if (cell)
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

}  // namespace browser_interfaces
