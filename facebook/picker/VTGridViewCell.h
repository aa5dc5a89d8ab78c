#pragma once

#include "uikit/View.h"

#include <memory>
#include <string>

// One tile of a VTGridView. The grid gives it the index it shows and keeps it
// for reuse, under its identifier, once it scrolls away.
class VTGridViewCell : public ui::View {
public:
    explicit VTGridViewCell(const ui::Rect& frame = ui::Rect(), std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // The position in the grid the tile shows now.
    unsigned index() const { return index_; }
    void setIndex(unsigned index) { index_ = index; }

private:
    std::string reuseIdentifier_;
    unsigned index_ = 0;
};

using VTGridViewCellRef = std::shared_ptr<VTGridViewCell>;
