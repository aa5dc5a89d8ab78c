#pragma once

#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CustomPreset;
class PostProcess;
class SelectPostProcessVC;

namespace ui {
class View;
}

// Everything the effect browser and its lists ask of the main screen. The
// main screen implements it; the browser and the lists hold it weakly, since
// the main screen creates and destroys them.
class SelectPostProcessVCOwner {
public:
    using Effects = std::vector<std::shared_ptr<PostProcess>>;

    virtual ~SelectPostProcessVCOwner() = default;

    // ---- content of the lists
    virtual std::vector<std::string> get_categories_names() = 0;
    virtual Effects get_filters_for_category(std::string_view category) = 0;
    virtual Effects get_pp_only_favorites(bool favouritesOnly) = 0;
    // The category whose list was open when the browser closed, if any.
    virtual std::optional<std::string> m_category_selected() = 0;
    virtual void setM_category_selected(std::optional<std::string> category) = 0;

    // ---- choices
    // The list the chosen effect came from, for back and forward in the preview.
    virtual void setSpp_vc_pp_list(Effects effects) = 0;
    virtual void on_selected_pp(const std::shared_ptr<PostProcess>& effect) = 0;
    virtual void on_selected_preset(const std::shared_ptr<CustomPreset>& preset) = 0;
    virtual void on_btn_rnd_filter() = 0;

    // ---- tool mode (4 is the effect preview, 0 none)
    virtual int tool() = 0;
    virtual void setTool(int tool) = 0;

    // ---- the browser's buttons and the preset cells
    virtual void on_btn_select_pp_cancel() = 0;
    // The Cancel of one browser. An owner that shows a browser of its own
    // kind (the docked side panel) closes that one itself; any other is the
    // browser button's, which the plain close takes away.
    virtual void selectPostProcessVCDidCancel(SelectPostProcessVC& /*browser*/) { on_btn_select_pp_cancel(); }
    virtual void showPresetActionSheet() = 0;
    virtual void createNewPreset() = 0;
    virtual void showModifiyPreset(const std::shared_ptr<CustomPreset>& preset) = 0;
    virtual void beginPresetSharingWithCode(const std::shared_ptr<CustomPreset>& preset) = 0;

    // ---- the photo as loaded, and where to show it over the main screen
    virtual gfx::ImageRef originalImage() = 0;
    virtual ui::View* ownerView() = 0;
    // The window's y from which a panel of the owner (the preview toolbar)
    // lies over the lists' foot; none while nothing does. A list that comes
    // into view keeps its last rows above it.
    virtual std::optional<gfx::Float> listsCoveredBelow() { return std::nullopt; }

    // The effect-preview tool mode, which the lists leave before editing.
    static constexpr int kEffectPreviewTool = 4;
};
