#pragma once

#include "uikit/BarButtonItem.h"
#include "uikit/TableView.h"
#include "uikit/ViewController.h"

#include "foundation/WeakSelf.h"

#include <memory>

namespace svc {

// The list a picker's screen shows from its loadView: a table filling the
// view, the screen its data source and delegate, and Cancel at the right of
// the bar calling `cancel`.
template <class Screen>
std::shared_ptr<ui::TableView> installPickerListTable(Screen& screen, void (Screen::*cancel)())
{
    auto table = std::make_shared<ui::TableView>(screen.view()->bounds());
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto self = fnd::weakOf(&screen).lock();  // the picker owns the screen while its view loads
    table->setDataSource(self);
    table->setDelegate(self);
    screen.view()->addSubview(table);
    screen.navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(&screen, cancel, ui::BarButtonSystemItem::Cancel));
    return table;
}

}  // namespace svc
