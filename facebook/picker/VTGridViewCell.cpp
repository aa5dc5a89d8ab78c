#include "facebook/picker/VTGridViewCell.h"

VTGridViewCell::VTGridViewCell(const ui::Rect& frame, std::string reuseIdentifier)
    : ui::View(frame), reuseIdentifier_(std::move(reuseIdentifier))
{
}
