#pragma once

#include "PostProcess/PostProcess.h"
#include "Select-PP-Categories-Presets/SortHidePostProcessSupportManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvc_test {

// An effect that is only a name and a category, and counts its tmp_process calls.
class FakeEffect : public PostProcess {
public:
    FakeEffect(PostProcessOwner* owner, int index, std::string name, std::string category)
        : PostProcess(owner, index), name_(std::move(name)), category_(std::move(category))
    {
    }
    std::string get_name() const override { return name_; }
    std::string get_categorie() const override { return category_; }
    void tmp_process() override { ++tmpProcessCalls; }

    int tmpProcessCalls = 0;

private:
    std::string name_;
    std::string category_;
};

struct FakeRow {
    std::string name;
    std::string category;
};

// A catalogue of fake effects: row k has index k.
inline std::vector<std::shared_ptr<PostProcess>> fakeCatalogue(const std::vector<FakeRow>& rows,
                                                               PostProcessOwner* owner = nullptr)
{
    std::vector<std::shared_ptr<PostProcess>> effects;
    for (size_t k = 0; k < rows.size(); ++k)
        effects.push_back(std::make_shared<FakeEffect>(owner, int(k), rows[k].name, rows[k].category));
    return effects;
}

// Every effect visible and unordered, as on a fresh install.
inline void resetHideAndOrder()
{
    SortHidePostProcessSupportManager::sharedSortHidePostProcessSupportManager().resetToDefaults();
}

}  // namespace kvc_test
